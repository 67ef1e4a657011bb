// Student import benchmark: a spreadsheet's file of 2,000 students (semicolons, day-first dates,
// Hindi and Latin names, 20 classes that exist) imported on the register page in headless
// Chromium. Measured inside the page with performance.now: from the file chosen to the column
// matching shown, from "Next: Preview" to the preview shown, and from the import button to the
// summary; their sum is the machine's part of "choosing the file to the summary" (the clerk's
// clicks left out). Each round starts from an empty register, so every row is added.
//   Run: scripts/build && node bench/import_bench.js [rounds]
const os = require('os');
const { chromium } = require('@playwright/test');
const { startServer } = require('../tests/e2e/server');

const ROWS = 2000;
const CLASSES = 20;
const ROUNDS = Number(process.argv[2]) || 3;

const FIRST = ['आरव', 'Ramesh', 'सीता', 'Gita', 'Mohan', 'अनीता', 'Suresh', 'Kavita', 'अर्जुन', 'Pooja'];
const LAST = ['शर्मा', 'Verma', 'Meena', 'गुप्ता', 'Singh', 'Jain', 'Yadav', 'Choudhary'];

function csvFile() {
  const lines = [
    "Roll Number;Student Name;Class;Section;Gender;DOB;Mobile;E-mail;Father's Name;Mother's Name;Address",
  ];
  for (let i = 0; i < ROWS; i++) {
    const day = String((i % 28) + 1).padStart(2, '0');
    const month = String((i % 12) + 1).padStart(2, '0');
    lines.push(
      [
        String(Math.floor(i / CLASSES) + 1),
        FIRST[i % FIRST.length] + ' ' + LAST[(i * 7) % LAST.length] + ' ' + i,
        'Class ' + ((i % CLASSES) + 1),
        'ABC'[i % 3],
        i % 2 ? 'F' : 'M',
        day + '/' + month + '/' + (2010 + (i % 8)),
        '98' + String(10000000 + i * 37).slice(-8),
        'parent' + i + '@example.in',
        'Father ' + i,
        'Mother ' + i,
        '"House ' + i + ', Station Road; Kota"',
      ].join(';'),
    );
  }
  return '\ufeff' + lines.join('\r\n') + '\r\n';
}

// Installed before the page's scripts: the moment the file is chosen, each click on the dialog's
// main button, and the moment each step of the dialog is shown.
function watchImport() {
  window.__marks = [];
  document.addEventListener(
    'change',
    function (e) {
      if (e.target && e.target.id === 'importFile') window.__marks.push(['file', performance.now()]);
    },
    true,
  );
  document.addEventListener(
    'click',
    function (e) {
      if (e.target && e.target.closest && e.target.closest('#importNext'))
        window.__marks.push(['click', performance.now()]);
    },
    true,
  );
  new MutationObserver(function (records) {
    records.forEach(function (r) {
      const t = r.target;
      if (t.classList && t.classList.contains('import-step') && !t.classList.contains('hidden'))
        window.__marks.push([t.dataset.step, performance.now()]);
    });
  }).observe(document, { attributes: true, attributeFilter: ['class'], subtree: true });
}

function at(marks, name, after) {
  const m = marks.find((x) => x[0] === name && x[1] >= after);
  return m ? m[1] : NaN;
}

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function main() {
  const srv = await startServer();
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  const text = csvFile();
  const loadBefore = os.loadavg();
  const runs = [];
  try {
    for (let c = 1; c <= CLASSES; c++) await srv.invoke('saveClass', { name: 'Class ' + c });
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.addInitScript(watchImport);
    for (let round = 0; round < ROUNDS; round++) {
      await srv.invoke('dbClear', 'students');
      await srv.open(page, 'students.html');
      await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
      await page.locator('#importBtn').click();
      await page
        .locator('#importFile')
        .setInputFiles({ name: 'register.csv', mimeType: 'text/csv', buffer: Buffer.from(text) });
      await page.locator('[data-step="match"]').waitFor();
      await page.locator('#importNext').click();
      await page.locator('#importNext', { hasText: 'Import 2,000 students' }).waitFor();
      await page.locator('#importNext').click();
      await page.locator('[data-step="summary"]').waitFor();
      const summary = await page.locator('#importSummary').textContent();
      const marks = await page.evaluate(() => window.__marks);
      const file = at(marks, 'file', 0);
      const match = at(marks, 'match', file);
      const next = at(marks, 'click', match);
      const preview = at(marks, 'preview', next);
      const go = at(marks, 'click', preview);
      const done = at(marks, 'summary', go);
      runs.push({ read: match - file, preview: preview - next, import: done - go, summary });
      await page.evaluate(() => (window.__marks = []));
    }
  } finally {
    await browser.close();
    await srv.stop();
  }
  const loadAfter = os.loadavg();
  console.log(
    `Import of ${ROWS} rows (${(Buffer.byteLength(text) / 1024).toFixed(0)} KB) into ${CLASSES} classes, ${ROUNDS} rounds`,
  );
  runs.forEach((r, i) =>
    console.log(
      `  round ${i + 1}: file to matching ${r.read.toFixed(0)} ms, preview ${r.preview.toFixed(0)} ms, import to summary ` +
        `${r.import.toFixed(0)} ms, total ${(r.read + r.preview + r.import).toFixed(0)} ms — "${r.summary}"`,
    ),
  );
  const totals = runs.map((r) => r.read + r.preview + r.import);
  console.log(
    `Median total, file chosen to summary (without the clerk's clicks): ${median(totals).toFixed(0)} ms`,
  );
  console.log(
    `Load average before ${loadBefore.map((x) => x.toFixed(1)).join(' ')}, after ${loadAfter
      .map((x) => x.toFixed(1))
      .join(' ')} on ${os.cpus().length} cores`,
  );
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
