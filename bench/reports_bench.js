// Reports benchmark: the benchmark school of bench/reports_compute (2,000 students in 20 classes,
// a year of marks, 6,000 fee payments, transport records), seeded in the engine. Measures in
// headless Chromium, with performance.now inside the page (medians of 9):
//   - each report from the click on its card to the frame after the one that paints it (the
//     Student Register: its first rows; then all 2,000 of them);
//   - the CSV of the whole register, from the click on "📥 CSV" to the file handed to the browser;
//   with --shots DIR, the 2,000-student register at 1280 × 800 and 1024 × 650.
//   Run: scripts/build && node bench/reports_bench.js [--shots DIR]
const { chromium } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer } = require('../tests/e2e/server');

const RUNS = 9;
const root = path.resolve(__dirname, '..');

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function line(label, xs) {
  console.log(`${label}: median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`);
}

// In the page: clicks a report's card and times until the frame after the one that paints what
// `drawn` looks for; then closes the report.
function timeReport({ key, drawn, classId, rows = 0 }) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const area = document.getElementById('reportArea');
  document.getElementById('reportClass').value = classId ? String(classId) : '';
  return new Promise((resolve) => {
    let t;
    const o = new MutationObserver(() => {
      if (!area.querySelector(drawn)) return;
      o.disconnect();
      frame().then(() => {
        const first = performance.now() - t;
        // The rest of a long table, drawn a batch per frame.
        const all = () => {
          if (area.querySelectorAll('tbody tr').length >= rows) {
            const whole = performance.now() - t;
            document.getElementById('closeBtn').click();
            resolve({ first, whole });
          } else requestAnimationFrame(all);
        };
        all();
      });
    });
    o.observe(area, { childList: true, subtree: true });
    t = performance.now();
    document.querySelector('.report-card[data-report="' + key + '"]').click();
  });
}

async function main() {
  const shots = process.argv.indexOf('--shots') > 0 ? process.argv[process.argv.indexOf('--shots') + 1] : '';
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-reports-bench-'));
  const t0 = Date.now();
  execFileSync(path.join(root, 'build/bench/reports_compute'), ['--seed', dataDir]);
  console.log(`Seeded the benchmark school in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  const srv = await startServer({ dataDir });
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
    await srv.open(page, 'reports.html');
    await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
    const reports = [
      [
        'Student Register, 2,000 students: first rows painted',
        { key: 'student-list', drawn: 'tbody tr', rows: 2000 },
      ],
      ['Class Strength Report', { key: 'class-strength', drawn: '.report-total-row' }],
      [
        'Fee Due Report, 2,000 students owing: first rows painted',
        { key: 'fee-due', drawn: 'tbody tr', rows: 2000 },
      ],
      ['Fee Collection Summary', { key: 'fee-collection', drawn: '.report-total-row' }],
      ['Caste Category Report', { key: 'caste-report', drawn: '.report-total-row' }],
      ['Marks Summary, a class of 100', { key: 'marks-summary', drawn: '.stat-card', classId: 7 }],
    ];
    for (const [label, args] of reports) {
      const first = [];
      const whole = [];
      for (let i = 0; i < RUNS; i++) {
        const t = await page.evaluate(timeReport, args);
        first.push(t.first);
        whole.push(t.whole);
      }
      line(label + ' (click to painted)', first);
      if (args.rows) line(label.replace(/first rows painted/, 'all rows drawn'), whole);
    }

    await page.evaluate(() => (document.getElementById('reportClass').value = ''));
    await page.locator('.report-card[data-report="student-list"]').click();
    await page.waitForFunction(() => document.querySelectorAll('#reportArea tbody tr').length >= 2000);
    const csv = [];
    let size = 0;
    for (let i = 0; i < RUNS; i++) {
      const download = page.waitForEvent('download');
      const t = await page.evaluate(() => {
        const t0 = performance.now();
        return window.reportsPage.exportReportCSV().then(() => performance.now() - t0);
      });
      size = fs.statSync(await (await download).path()).size;
      csv.push(t);
    }
    line(`CSV of 2,000 students (${(size / 1024).toFixed(0)} KB), click to download handed over`, csv);

    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      for (const viewport of [
        { width: 1280, height: 800 },
        { width: 1024, height: 650 },
      ]) {
        await page.setViewportSize(viewport);
        await page.screenshot({ path: path.join(shots, `reports-register-2000-${viewport.width}.png`) });
      }
    }
  } finally {
    await browser.close();
    await srv.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
