// Store read benchmark: 2,000 students of 20 classes with 40 KB photos and 10,000 marks records.
// Times, from page script in headless Chromium, getAllStudents, getStudentsByClass and
// getMarksByClass through the door (loopback server) and the same reads on the browser's own
// IndexedDB filled with records of the same shape, then the engine-only times.
//   Run: scripts/build && node bench/store_bench.js
const { chromium } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer } = require('../tests/e2e/server');

const root = path.resolve(__dirname, '..');
const RUNS = 9;

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-bench-'));
  execFileSync(path.join(root, 'build/bench/store_reads'), ['--seed', dataDir]);
  const srv = await startServer({ dataDir });
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    const page = await browser.newPage();
    await page.goto(srv.url('index.html'));
    const figures = await page.evaluate(measureInPage, RUNS);
    const engine = execFileSync(path.join(root, 'build/bench/store_reads'), ['--benchmark_format=json'], {
      encoding: 'utf8',
      maxBuffer: 1 << 24,
    });
    const engineMs = {};
    for (const b of JSON.parse(engine).benchmarks) engineMs[b.name] = b.real_time;

    console.log(
      `Store reads, median of ${RUNS} runs (ms); ours = door over loopback HTTP, photos as addresses`,
    );
    console.log(
      'operation'.padEnd(31) +
        'ours'.padStart(10) +
        'IndexedDB'.padStart(12) +
        'ratio'.padStart(9) +
        'engine only'.padStart(14),
    );
    const rows = [
      ['getAllStudents', 'getAllStudents'],
      ['afterChange', 'getAllStudentsAfterAChange', 'getAllStudents after a change'],
      ['getStudentsByClass', 'getStudentsByClass'],
      ['getMarksByClass', 'getMarksByClass'],
    ];
    for (const [name, engineName, label] of rows) {
      const f = figures[name];
      console.log(
        (label || name).padEnd(31) +
          f.ours.toFixed(1).padStart(10) +
          f.idb.toFixed(1).padStart(12) +
          (f.ours / f.idb).toFixed(2).padStart(9) +
          engineMs[engineName].toFixed(1).padStart(14) +
          `   (${f.count} records)`,
      );
    }
  } finally {
    await browser.close();
    await srv.stop();
  }
}

// Runs inside the page: the door's reads, then the same reads on a filled IndexedDB.
async function measureInPage(runs) {
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  async function time(fn, before) {
    const xs = [];
    let count = 0;
    for (let i = 0; i < runs; i++) {
      if (before) await before();
      const t = performance.now();
      const r = await fn();
      xs.push(performance.now() - t);
      count = r.length;
    }
    return { ms: median(xs), count };
  }
  await dbReady;
  const ours = {
    getAllStudents: await time(() => getAllStudents()),
    // The engine keeps the list between reads; a write to a student makes the next read walk the
    // whole table again, photos and all. The write itself is not timed.
    afterChange: await time(
      () => getAllStudents(),
      async () => saveStudent(await getStudent(1)),
    ),
    getStudentsByClass: await time(() => getStudentsByClass(7)),
    getMarksByClass: await time(() => getMarksByClass(7)),
  };

  // The browser's own object store, holding records of the same shape and size.
  const students = await dbGetAll('classes').then(() => getAllStudents());
  const marks = [];
  for (let c = 1; c <= 20; c++) marks.push(...(await getMarksByClass(c)));
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const photoOf = (n) => {
    let s = 'data:image/jpeg;base64,';
    let x = (2463534242 + n * 7919) >>> 0;
    const parts = [];
    while (s.length + parts.length < 40 * 1024) {
      x ^= x << 13;
      x >>>= 0;
      x ^= x >>> 17;
      x ^= x << 5;
      x >>>= 0;
      parts.push(alphabet[x & 63]);
    }
    return s + parts.join('');
  };
  await new Promise((r) => {
    const del = indexedDB.deleteDatabase('BenchDB');
    del.onsuccess = del.onerror = () => r();
  });
  const db = await new Promise((resolve, reject) => {
    const req = indexedDB.open('BenchDB', 1);
    req.onupgradeneeded = () => {
      const d = req.result;
      d.createObjectStore('students', { keyPath: 'id', autoIncrement: true }).createIndex(
        'by_class',
        'classId',
      );
      d.createObjectStore('marks', { keyPath: 'id', autoIncrement: true }).createIndex('by_class', 'classId');
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
  await new Promise((resolve, reject) => {
    const tx = db.transaction(['students', 'marks'], 'readwrite');
    students.forEach((s, i) => tx.objectStore('students').put(Object.assign({}, s, { photo: photoOf(i) })));
    marks.forEach((m) => tx.objectStore('marks').put(m));
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  const idbGet = (store, index, value) =>
    new Promise((resolve, reject) => {
      const os = db.transaction(store, 'readonly').objectStore(store);
      const req = index ? os.index(index).getAll(value) : os.getAll();
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  const idb = {
    getAllStudents: await time(() => idbGet('students')),
    afterChange: await time(() => idbGet('students')),
    getStudentsByClass: await time(() => idbGet('students', 'by_class', 7)),
    getMarksByClass: await time(() => idbGet('marks', 'by_class', 7)),
  };
  db.close();
  const out = {};
  for (const k of Object.keys(ours)) out[k] = { ours: ours[k].ms, idb: idb[k].ms, count: ours[k].count };
  return out;
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
