// Promotion benchmark: the benchmark school of 2,000 students (20 classes, 40 KB photos, a full
// year of marks: five subjects with all five examinations per student), Class 1 cut to 60 students
// who also have a working-days and an activity record. In headless Chromium, with performance.now
// inside the page: from the click on "✅ Promote Now" to the success toast for all 60 students, and
// from the click confirming the undo to its success toast. Medians of 5 (each run undoes the last).
//   Run: scripts/build && node bench/promotion_bench.js
const { chromium } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer } = require('../tests/e2e/server');

const root = path.resolve(__dirname, '..');
const RUNS = Number(process.env.RUNS || 5);

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// Clicks the button and resolves to the milliseconds until a success toast appears.
function clickToToast(selector) {
  return new Promise((resolve) => {
    const start = performance.now();
    const seen = new MutationObserver(() => {
      if (document.querySelector('#toastStack .toast-success')) {
        seen.disconnect();
        resolve(performance.now() - start);
      }
    });
    seen.observe(document.body, { childList: true, subtree: true });
    document.querySelector(selector).click();
  });
}

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-bench-'));
  execFileSync(path.join(root, 'build/bench/store_reads'), ['--seed', dataDir]);
  const srv = await startServer({ dataDir });
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    // Class 1 keeps 60 of its 100 students; each gets a working-days and an activity record.
    const students = await srv.invoke('getStudentsByClass', 1);
    for (const s of students.slice(60)) await srv.invoke('saveStudent', { ...s, classId: 3 });
    for (const s of students.slice(0, 60)) {
      await srv.invoke('saveWorkingDay', { studentId: s.id, classId: 1, totalPresent: 190 });
      await srv.invoke('saveOtherActivity', { studentId: s.id, classId: 1, act_1: 'A' });
    }
    const marks = (await srv.invoke('getMarksByClass', 1)).length;

    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const promote = [];
    const undo = [];
    for (let run = 0; run < RUNS; run++) {
      await srv.open(page, 'promoted-to.html');
      await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
      await page.selectOption('#toClass', '2');
      await page.selectOption('#fromClass', '1');
      await page.waitForFunction(() => document.querySelectorAll('.promo-row').length === 60);
      await page.check('#selectAll');
      await page.click('#promoteBtn');
      await page.waitForSelector('#promoteNowBtn', { state: 'visible' });
      promote.push(await page.evaluate(clickToToast, '#promoteNowBtn'));
      await page.waitForSelector('#undoBtn');
      await page.evaluate(() => document.querySelectorAll('#toastStack .toast').forEach((t) => t.remove()));
      await page.click('#undoBtn');
      await page.waitForSelector('.confirm-delete');
      undo.push(await page.evaluate(clickToToast, '.confirm-delete'));
      await page.waitForFunction(() => !document.querySelector('#undoBtn'));
    }
    const back = await srv.invoke('getStudentsByClass', 1);
    console.log(
      `Promotion of 60 students (${marks} marks records) in a school of 2,000, median of ${RUNS} (ms)`,
    );
    console.log('click "Promote Now" to toast'.padEnd(36) + median(promote).toFixed(0).padStart(8));
    console.log('click confirming the undo to toast'.padEnd(36) + median(undo).toFixed(0).padStart(8));
    console.log(
      `all runs: promote ${promote.map((x) => x.toFixed(0)).join(', ')}; undo ${undo.map((x) => x.toFixed(0)).join(', ')}`,
    );
    console.log(`students back in Class 1 after the last undo: ${back.length}`);
  } finally {
    await browser.close();
    await srv.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
