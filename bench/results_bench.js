// Results benchmark: a class of 60 students with photos and 10 subjects (8 Main, 2 Optional),
// marks in all five examinations, seeded through the door. Measures in headless Chromium:
//   - the class's annual results as the page reads them (getClassResults, median of 9);
//   - switching the preview student (change to the new sheet shown, median of 9);
//   - the bulk PDF of 60 annual landscape sheets as the page makes it (one sheet at a time, each
//     image let go once placed), against rendering every sheet first and placing them after, in
//     the same run: time, file size, the renderer's peak memory, and the longest stall of the
//     page's event loop (a 20 ms timer's worst lateness);
//   - the PDF of 60 term cards (FA1, seven A4 pages).
// With --shots DIR it also saves screenshots of the page (preview of the term card, the annual
// landscape and portrait sheets, the bulk list) at 1280 x 800 and 1024 x 650.
//   Run: scripts/build && node bench/results_bench.js [--shots /tmp/result-shots] [--skip-annual-pdf]
// (--skip-annual-pdf leaves out the two 60-sheet annual PDFs, the longest part.)
const { chromium } = require('@playwright/test');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { startServer } = require('../tests/e2e/server');
const { seedResultsClass } = require('../tests/e2e/results_seed');
const launchOptions = require('../tests/e2e/chromium');

const RUNS = 9;

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function makePhoto(browser) {
  const page = await browser.newPage();
  const photo = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 300;
    c.height = 360;
    const ctx = c.getContext('2d');
    let x = 777;
    for (let i = 0; i < 1500; i++) {
      x = (x * 1103515245 + 12345) >>> 0;
      ctx.fillStyle = 'hsl(' + (x % 360) + ',55%,' + (35 + (x % 40)) + '%)';
      ctx.fillRect(x % 300, (x >>> 9) % 360, 6 + (x % 19), 6 + ((x >>> 5) % 17));
    }
    return c.toDataURL('image/jpeg', 0.85);
  });
  await page.close();
  return photo;
}

// The resident memory of this run's renderer processes (descendants of this script, any depth).
function rendererRss(rootPid) {
  const out = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,args=']).toString().trim().split('\n');
  const procs = out.map((l) => {
    const m = /^\s*(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/.exec(l);
    return { pid: +m[1], ppid: +m[2], rss: +m[3], args: m[4] };
  });
  const mine = new Set([rootPid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const p of procs)
      if (!mine.has(p.pid) && mine.has(p.ppid)) {
        mine.add(p.pid);
        grew = true;
      }
  }
  return procs
    .filter((p) => mine.has(p.pid) && p.args.includes('--type=renderer'))
    .reduce((s, p) => s + p.rss, 0);
}

// Runs fn while sampling the renderers' memory; resolves to { result, peakMB }.
async function withPeakMemory(rootPid, fn) {
  let peak = rendererRss(rootPid);
  const timer = setInterval(() => {
    peak = Math.max(peak, rendererRss(rootPid));
  }, 100);
  try {
    const result = await fn();
    peak = Math.max(peak, rendererRss(rootPid));
    return { result, peakMB: peak / 1024 };
  } finally {
    clearInterval(timer);
  }
}

async function openResults(page, srv, cls, term) {
  await srv.open(page, 'result.html');
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
  await page.selectOption('#classSelect', String(cls));
  await page.selectOption('#termSelect', term);
  await page.waitForSelector('#previewSheet[data-student-id]', { state: 'attached' });
}

// The page's own way: openPrintWindow, with the stall meter running; the file comes as a download.
async function pageWayPdf(page, term, dir, name) {
  const download = page.waitForEvent('download', { timeout: 600000 });
  const figures = await page.evaluate(async (t) => {
    let last = performance.now();
    let worst = 0;
    const meter = setInterval(() => {
      const now = performance.now();
      worst = Math.max(worst, now - last - 20);
      last = now;
    }, 20);
    const students = Array.from(document.querySelectorAll('#bulkList input')).map((b) => ({
      id: Number(b.dataset.id),
    }));
    const t0 = performance.now();
    await window.openPrintWindow(students, t);
    const ms = performance.now() - t0;
    clearInterval(meter);
    return { ms, worstStall: worst };
  }, term);
  const file = path.join(dir, name);
  await (await download).saveAs(file);
  return Object.assign(figures, { bytes: fs.statSync(file).size });
}

// The way this replaces: the whole document laid out at once, every sheet rendered first (each
// rendering copying the whole document), all canvases kept, then placed one to a page.
async function allFirstPdf(page, cls) {
  return page.evaluate(async (classId) => {
    let last = performance.now();
    let worst = 0;
    const meter = setInterval(() => {
      const now = performance.now();
      worst = Math.max(worst, now - last - 20);
      last = now;
    }, 20);
    const ids = Array.from(document.querySelectorAll('#bulkList input')).map((b) => Number(b.dataset.id));
    const t0 = performance.now();
    const doc = await window.getMarksheetDocument(classId, 'annual', ids, {
      format: 'landscape',
      session: '2025-26',
      today: '2026-01-10',
    });
    const frame = document.createElement('iframe');
    frame.style.cssText = 'position:fixed;left:-10000px;top:0;width:1200px;height:1600px;border:0;';
    const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
    frame.srcdoc = doc.html;
    document.body.appendChild(frame);
    await loaded;
    await Promise.all(Array.from(frame.contentDocument.images).map((i) => i.decode().catch(() => {})));
    const canvases = [];
    for (const sheet of frame.contentDocument.querySelectorAll('.sheet'))
      canvases.push(
        await window.html2canvas(sheet, { scale: 2, backgroundColor: '#ffffff', logging: false }),
      );
    let pdf = null;
    for (const c of canvases) {
      const h = (c.height * 281) / c.width + 16;
      const o = 297 > h ? 'landscape' : 'portrait';
      if (!pdf) pdf = new window.jspdf.jsPDF({ orientation: o, unit: 'mm', format: [297, h] });
      else pdf.addPage([297, h], o);
      pdf.addImage(c.toDataURL('image/jpeg', 0.95), 'JPEG', 8, 8, 281, h - 16);
    }
    const blob = pdf.output('blob');
    const ms = performance.now() - t0;
    clearInterval(meter);
    frame.remove();
    return { ms, bytes: blob.size, worstStall: worst };
  }, cls);
}

// The bulk PDF of 60 annual sheets the page's way against every sheet rendered first, same run.
async function annualPdfs(browser, srv, seeded, dir, page) {
  const pid = process.pid;
  const one = await withPeakMemory(pid, () => pageWayPdf(page, 'annual', dir, 'annual.pdf'));
  await page.close();
  const other = await browser.newPage();
  await openResults(other, srv, seeded.cls, 'annual');
  const all = await withPeakMemory(pid, () => allFirstPdf(other, seeded.cls));
  await other.close();
  for (const [label, m] of [
    ['one sheet at a time (the page)', one],
    ['every sheet rendered first', all],
  ])
    console.log(
      '60 annual landscape sheets, %s: %s s, %s MB file, renderer peak %s MB, longest stall %s ms',
      label,
      (m.result.ms / 1000).toFixed(1),
      (m.result.bytes / 1048576).toFixed(1),
      m.peakMB.toFixed(0),
      m.result.worstStall.toFixed(0),
    );
  console.log('ratio (page / every sheet first): %s', (one.result.ms / all.result.ms).toFixed(2));
}

async function measure(browser, srv, seeded, dir) {
  const pid = process.pid;
  const page = await browser.newPage();
  await openResults(page, srv, seeded.cls, 'annual');

  const reads = [];
  for (let r = 0; r < RUNS; r++)
    reads.push(
      await page.evaluate(async (cls) => {
        const t0 = performance.now();
        const answer = await window.getClassResults(cls, 'annual');
        if (answer.students.length !== 60) throw new Error('students: ' + answer.students.length);
        return performance.now() - t0;
      }, seeded.cls),
    );
  const switches = [];
  for (let r = 0; r < RUNS; r++)
    switches.push(
      await page.evaluate(async (r) => {
        const select = document.getElementById('previewStudent');
        select.selectedIndex = (r * 7 + 5) % select.options.length;
        const t0 = performance.now();
        await window.updatePreview();
        return performance.now() - t0;
      }, r),
    );
  console.log(
    'annual results of 60 x 10 as the page reads them, ms: median %s, max %s',
    median(reads).toFixed(1),
    Math.max(...reads).toFixed(1),
  );
  console.log(
    'preview student switch, ms: median %s, max %s',
    median(switches).toFixed(1),
    Math.max(...switches).toFixed(1),
  );

  if (process.argv.includes('--skip-annual-pdf')) await page.close();
  else await annualPdfs(browser, srv, seeded, dir, page);

  const cards = await browser.newPage();
  await openResults(cards, srv, seeded.cls, 'fa1');
  const term = await withPeakMemory(pid, () => pageWayPdf(cards, 'fa1', dir, 'fa1.pdf'));
  await cards.close();
  console.log(
    '60 term cards (7 A4 pages): %s s, %s MB file, renderer peak %s MB, longest stall %s ms',
    (term.result.ms / 1000).toFixed(1),
    (term.result.bytes / 1048576).toFixed(1),
    term.peakMB.toFixed(0),
    term.result.worstStall.toFixed(0),
  );
}

async function screenshots(browser, srv, seeded, dir) {
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    const page = await browser.newPage({ viewport: { width: w, height: h } });
    await openResults(page, srv, seeded.cls, 'fa2');
    await page.screenshot({ path: path.join(dir, `term-${w}x${h}.png`) });
    await page.selectOption('#termSelect', 'annual');
    await page.waitForFunction(() => {
      const f = document.querySelector('#previewSheet iframe');
      return f && f.contentDocument && f.contentDocument.querySelector('.ms-landscape');
    });
    await page.waitForSelector('#previewSheet[data-student-id]', { state: 'attached' });
    await page.screenshot({ path: path.join(dir, `landscape-${w}x${h}.png`) });
    await page.locator('label.radio-btn', { hasText: 'Portrait' }).click();
    await page.waitForFunction(() => {
      const f = document.querySelector('#previewSheet iframe');
      return f && f.contentDocument && f.contentDocument.querySelector('.ms-portrait');
    });
    await page.screenshot({ path: path.join(dir, `portrait-${w}x${h}.png`) });
    await page.getByRole('tab', { name: '📄 Bulk Print / PDF' }).click();
    await page.locator('#bulkList input').nth(2).uncheck();
    await page.screenshot({ path: path.join(dir, `bulk-${w}x${h}.png`) });
    await page.close();
  }
}

(async () => {
  const shotsAt = process.argv.indexOf('--shots');
  const srv = await startServer();
  const browser = await chromium.launch(launchOptions);
  const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'sorvint-results-bench-'));
  try {
    const photo = await makePhoto(browser);
    const seeded = await seedResultsClass(srv, {
      name: 'Class 8',
      students: 60,
      subjects: 10,
      photo,
      school: { name: 'Saraswati Vidya Mandir', address: 'Station Road, Kota' },
    });
    if (shotsAt > 0) {
      const shots = process.argv[shotsAt + 1];
      fs.mkdirSync(shots, { recursive: true });
      await screenshots(browser, srv, seeded, shots);
      console.log('screenshots in', shots);
    }
    await measure(browser, srv, seeded, dir);
  } finally {
    await browser.close();
    await srv.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
