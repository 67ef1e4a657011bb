// Backup benchmark: export and Replace All restore of a school of 2,000 students (20 classes,
// photos of 40 KB), 10,000 marks and 6,000 fee payments, timed as the user waits for them on the
// Backup & Restore page in headless Chromium: click to finished file, and file chosen to
// "Complete!". Also the server's peak memory (VmHWM) for each, measured on a freshly started
// server, and the longest pause of the page's frames during the restore.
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
    const counts = await srv.invoke('getAllStudents').then((s) => s.length);
    await context.close();
    await srv.stop();

    console.log(`Backup of ${counts} students, photos of ${photoKB} KB: file ${sizeMB.toFixed(1)} MB`);
    console.log(
      `export  (click to finished file):      ${(exportMs / 1000).toFixed(2)} s, server peak ${exportPeak.toFixed(0)} MB (${(exportPeak / sizeMB).toFixed(2)} x file)`,
    );
    console.log(
      `restore (file chosen to "Complete!"):   ${(restoreMs / 1000).toFixed(2)} s, server peak ${restorePeak.toFixed(0)} MB (${(restorePeak / sizeMB).toFixed(2)} x file; ${baseline.toFixed(0)} MB before)`,
    );
    console.log(`longest pause between page frames during the restore: ${longestPause.toFixed(0)} ms`);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
