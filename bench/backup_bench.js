// Backup benchmark: export and Replace All restore of a school of 2,000 students (20 classes,
// photos of 40 KB), 10,000 marks and 6,000 fee payments, timed as the user waits for them on the
// Backup & Restore page in headless Chromium: click to finished file, and file chosen to
// "Complete!" with its parts (file carried to the engine, checked, restored). Also the server's
// peak memory (VmHWM) for each, measured on a freshly started server, the longest pause of the
// page's frames during the restore, and, in the same run and browser, the browser's own object
// store taking the same file: read as text, parsed, every record put, one transaction per store.
//   Run: scripts/build && node bench/backup_bench.js [photoKB]
//   (node bench/backup_bench.js 100 makes a backup of about 200 MB)
const { chromium } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer } = require('../tests/e2e/server');

const root = path.resolve(__dirname, '..');
const photoKB = Number(process.argv[2] || 40);

const peakMemoryMB = (pid) => {
  const m = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmHWM:\s+(\d+) kB/);
  return Number(m[1]) / 1024;
};

async function openBackupPage(browser, srv) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await srv.open(page, 'backup-data.html');
  await page.locator('#summaryGrid .summary-item, #summaryGrid > *').first().waitFor();
  return { context, page };
}

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-bench-'));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-bench-file-'));
  execFileSync(path.join(root, 'build/bench/store_reads'), ['--seed', dataDir, String(photoKB)]);
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    // Export: click to the finished file.
    let srv = await startServer({ dataDir });
    let { context, page } = await openBackupPage(browser, srv);
    let t0 = Date.now();
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 600000 }),
      page.click('#exportBtn'),
    ]);
    const file = path.join(work, download.suggestedFilename());
    await download.saveAs(file);
    const exportMs = Date.now() - t0;
    const exportPeak = peakMemoryMB(srv.pid);
    const sizeMB = fs.statSync(file).size / (1024 * 1024);
    await context.close();
    await srv.stop(true);

    // Replace All restore: file chosen to "Complete!", on a freshly started server.
    srv = await startServer({ dataDir });
    ({ context, page } = await openBackupPage(browser, srv));
    const baseline = peakMemoryMB(srv.pid);
    await page.evaluate(() => {
      window.__gaps = [];
      let last = performance.now();
      const tick = (t) => {
        window.__gaps.push(t - last);
        last = t;
        if (!window.__stopFrames) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.evaluate(() => {
      // When the page's steps start and end, to tell the engine's share from the rest.
      const marks = (window.__marks = {});
      const wrap = (name, onStart, onEnd) => {
        const inner = window[name];
        window[name] = function () {
          if (onStart) onStart(arguments);
          return inner.apply(null, arguments).then((v) => {
            if (onEnd) onEnd(v);
            return v;
          });
        };
      };
      wrap('restoreUploadBegin', null, () => (marks.carrying = performance.now()));
      wrap(
        'restoreUploadFinish',
        () => (marks.checking = performance.now()),
        () => (marks.checked = performance.now()),
      );
      wrap('restoreRun', () => (marks.restoring = performance.now()));
      wrap('backupJobStatus', null, (s) => {
        if (s.state === 'done' && marks.restoring && !marks.restored) marks.restored = performance.now();
      });
    });
    t0 = Date.now();
    await page.setInputFiles('#fileInput', file);
    await page.locator('#modeBox').waitFor({ state: 'visible', timeout: 600000 });
    await page.check('input[name="restoreMode"][value="replace"]');
    await page.click('#restoreBtn');
    await page.click('.confirm-delete');
    await page.locator('#restoreLabel', { hasText: 'Complete!' }).waitFor({ timeout: 600000 });
    const restoreMs = Date.now() - t0;
    const longestPause = await page.evaluate(() => {
      window.__stopFrames = true;
      return Math.max(...window.__gaps.slice(1));
    });
    const restorePeak = peakMemoryMB(srv.pid);
    const marks = await page.evaluate(() => window.__marks);
    const counts = await srv.invoke('getAllStudents').then((s) => s.length);

    // The same file into the browser's object store, in the same browser and page.
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.id = 'objectStoreFile';
      document.body.appendChild(input);
    });
    await page.setInputFiles('#objectStoreFile', file);
    const objectStoreMs = await page.evaluate(async () => {
      const file = document.getElementById('objectStoreFile').files[0];
      const t = performance.now();
      const data = JSON.parse(await file.text());
      const names = Object.keys(data.stores);
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open('BackupBench', 1);
        open.onupgradeneeded = () =>
          names.forEach((n) => open.result.createObjectStore(n, { keyPath: 'id', autoIncrement: true }));
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      for (const name of names) {
        await new Promise((resolve, reject) => {
          const tx = db.transaction(name, 'readwrite');
          const store = tx.objectStore(name);
          for (const record of data.stores[name]) store.put(record);
          tx.oncomplete = resolve;
          tx.onerror = () => reject(tx.error);
        });
      }
      const ms = performance.now() - t;
      db.close();
      return ms;
    });
    await context.close();
    await srv.stop();

    console.log(`Backup of ${counts} students, photos of ${photoKB} KB: file ${sizeMB.toFixed(1)} MB`);
    console.log(
      `export  (click to finished file):      ${(exportMs / 1000).toFixed(2)} s, server peak ${exportPeak.toFixed(0)} MB (${(exportPeak / sizeMB).toFixed(2)} x file)`,
    );
    console.log(
      `restore (file chosen to "Complete!"):   ${(restoreMs / 1000).toFixed(2)} s, server peak ${restorePeak.toFixed(0)} MB (${(restorePeak / sizeMB).toFixed(2)} x file; ${baseline.toFixed(0)} MB before)`,
    );
    const part = (a, b) => ((marks[b] - marks[a]) / 1000).toFixed(2);
    console.log(
      `  of which: file carried to the engine ${part('carrying', 'checking')} s, checked ${part('checking', 'checked')} s, restore job ${part('restoring', 'restored')} s (as the page saw it)`,
    );
    console.log(
      `browser object store, same file (text, parse, one transaction per store): ${(objectStoreMs / 1000).toFixed(2)} s`,
    );
    console.log(`longest pause between page frames during the restore: ${longestPause.toFixed(0)} ms`);
    console.log(
      `load average: ${os
        .loadavg()
        .map((l) => l.toFixed(2))
        .join(', ')}`,
    );
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
