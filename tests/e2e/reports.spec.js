// The Reports page: the six reports over a small school, the class filter, closing, the CSV and
// the printed page, standing on 5 April 2025 in India.
const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, clearStores, toast } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

const MAXIMA = { mm_fa1: 10, mm_fa2: 10, mm_sa1: 70, mm_fa3: 10, mm_sa2: 100 };
let ids;

// Class 10 (fee 12000) with Amit and Neha, Class 2 (fee 10000) with Sita and Ravi; Sita has paid
// all, Ravi 4000, Amit 2500 stored as text. Maths of Class 10: Amit 181 of 200, Neha 113 of 200.
test.beforeAll(async () => {
  await clearStores(srv);
  await srv.invoke('saveSchoolInfo', {
    name: 'Saraswati <b>Vidya</b> Mandir',
    address: 'Station Road, Kota',
  });
  const c10 = await srv.invoke('saveClass', { name: 'Class 10' });
  const c2 = await srv.invoke('saveClass', { name: 'Class 2' });
  await srv.invoke('saveFeeStructure', { classId: c2, annualFee: 10000 });
  await srv.invoke('saveFeeStructure', { classId: c10, annualFee: 12000 });
  const student = (s) => srv.invoke('saveStudent', s);
  const ravi = await student({
    name: 'Ravi',
    rollNo: '10',
    classId: c2,
    gender: 'Male',
    casteCategory: 'General',
    dob: '2016-07-09',
    fatherName: 'Mohan Lal',
    phone: '9829011111',
    address: 'House 5, "Gali" 3,\nNear the old well, Station Road, Kota, Rajasthan 324002',
    srNo: 'SR-101',
  });
  const sita = await student({
    name: 'Sita',
    rollNo: '2',
    classId: c2,
    gender: 'Female',
    casteCategory: 'OBC',
  });
  const amit = await student({
    name: 'Amit',
    rollNo: '1',
    classId: c10,
    gender: 'Male',
    casteCategory: 'SC',
    fatherPhone: '9414000000',
  });
  const neha = await student({ name: 'Neha <i>Rani</i>', rollNo: '3', classId: c10, gender: '' });
  const pay = (studentId, classId, amount) =>
    srv.invoke('dbAdd', 'feePayments', { studentId, classId, amount, date: '2025-04-02' });
  await pay(ravi, c2, 4000);
  await pay(sita, c2, 10000);
  await pay(amit, c10, '2500');
  const maths = await srv.invoke(
    'saveSubject',
    Object.assign({ classId: c10, name: 'Maths', type: 'Main' }, MAXIMA),
  );
  const marks = (studentId, m) =>
    srv.invoke('dbAdd', 'marks', Object.assign({ studentId, subjectId: maths, classId: c10 }, m));
  await marks(amit, { fa1: 9, fa2: 9.5, sa1: 65, fa3: 9, sa2: 88.5 });
  await marks(neha, { fa1: 8, fa2: 7, sa1: 40, fa3: 8, sa2: 50 });
  ids = { c10, c2 };
});

async function openReports(page, size) {
  if (size) await page.setViewportSize(size);
  await page.clock.setFixedTime(new Date('2025-04-05T10:00:00+05:30'));
  await openPage(page, srv, 'reports.html');
}

async function run(page, name) {
  await page.locator('.report-card', { hasText: name }).click();
  await expect(page.locator('#reportArea .report-loading')).toHaveCount(0);
}

// The texts of the table's rows, cells joined by " | ".
function rowTexts(page) {
  return page
    .locator('#reportArea tbody tr')
    .evaluateAll((rows) =>
      rows.map((r) => Array.from(r.cells, (c) => c.innerText.replace(/\s+/g, ' ').trim()).join(' | ')),
    );
}

const REPORTS = [
  {
    card: 'Student Register',
    key: 'student-list',
    title: '📋 Student Register',
    rows: [
      '1 | 1 | Amit | Class 10 | Male | — | — | — |  | —',
      '2 | 3 | Neha <i>Rani</i> | Class 10 | — | — | — | — |  | —',
      '3 | 2 | Sita | Class 2 | Female | — | — | — |  | —',
      '4 | 10 | Ravi | Class 2 | Male | 09 Jul 2016 | Mohan Lal | 9829011111 | House 5, "Gali" 3, Near the old well, Station Road, Kota, Ra | SR-101',
    ],
  },
  {
    card: 'Class Strength Report',
    key: 'class-strength',
    title: '📊 Class Strength Report',
    rows: ['Class 10 | 1 | 0 | 1 | 2 | ', 'Class 2 | 1 | 1 | 0 | 2 | ', 'TOTAL | 2 | 1 | — | 4 | —'],
  },
  {
    card: 'Fee Due Report',
    key: 'fee-due',
    title: '💰 Fee Due Report',
    rows: [
      '1 | Neha <i>Rani</i> Roll: 3 | Class 10 | ₹12,000 | ₹0 | ₹12,000 | —',
      '2 | Amit Roll: 1 | Class 10 | ₹12,000 | ₹2,500 | ₹9,500 | 9414000000',
      '3 | Ravi Roll: 10 | Class 2 | ₹10,000 | ₹4,000 | ₹6,000 | 9829011111',
    ],
  },
  {
    card: 'Fee Collection Summary',
    key: 'fee-collection',
    title: '💳 Fee Collection Summary',
    // 2500 of 24000 is 10.4 %; 16500 of 44000 is 37.5 %, which rounds up.
    rows: [
      'Class 10 | 2 | ₹24,000 | ₹2,500 | ₹21,500 | 10%',
      'Class 2 | 2 | ₹20,000 | ₹14,000 | ₹6,000 | 70%',
      'TOTAL | 4 | ₹44,000 | ₹16,500 | ₹27,500 | 38%',
    ],
  },
  {
    card: 'Caste Category Report',
    key: 'caste-report',
    title: '📑 Caste Category Report',
    rows: [
      'Class 10 | 0 | 0 | 1 | 0 | 0 | 1 | 2',
      'Class 2 | 1 | 1 | 0 | 0 | 0 | 0 | 2',
      'TOTAL | 1 | 1 | 1 | 0 | 0 | 1 | 4',
    ],
  },
];

test('each report under its band; screenshots at both window sizes', async ({ page }) => {
  for (const size of [
    { width: 1280, height: 800 },
    { width: 1024, height: 650 },
  ]) {
    await openReports(page, size);
    await expect(page.locator('.report-card')).toHaveCount(6);
    await expect(page.locator('#reportControls')).toBeHidden();
    await expect(page.locator('#reportClass option')).toHaveText(['All Classes', 'Class 10', 'Class 2']);
    if (size.width === 1280)
      await page.screenshot({ path: test.info().outputPath(`sorvint-reports-cards-${size.width}.png`) });
    for (const r of REPORTS) {
      await run(page, r.card);
      await expect(page.locator('#reportCards')).toBeHidden();
      await expect(page.locator('#reportControls')).toBeVisible();
      await expect(page.locator('.report-title')).toHaveText(r.title);
      await expect(page.locator('.report-meta')).toHaveText(
        'Saraswati <b>Vidya</b> Mandir · Generated: 5/4/2025',
      );
      expect(await rowTexts(page)).toEqual(r.rows);
      await page.screenshot({ path: test.info().outputPath(`sorvint-reports-${r.key}-${size.width}.png`) });
      await page.click('#closeBtn');
    }
    await run(page, 'Marks Summary');
    await page.selectOption('#reportClass', String(ids.c10));
    await expect(page.locator('.report-title')).toHaveText('📈 Marks Summary — Class 10');
    await page.screenshot({
      path: test.info().outputPath(`sorvint-reports-marks-summary-${size.width}.png`),
    });
  }
  await expect(page.locator('.report-total')).toHaveCount(0);
});

test('the register total, the fee due box and the strength bars', async ({ page }) => {
  await openReports(page);
  await run(page, 'Student Register');
  await expect(page.locator('.report-total')).toHaveText('Total: 4 students');
  await page.click('#closeBtn');
  await run(page, 'Fee Due Report');
  await expect(page.locator('.report-due-total')).toHaveText('Total Outstanding: ₹27,500');
  await expect(page.locator('.report-due-box .text-muted')).toHaveText('3 students');
  await page.click('#closeBtn');
  await run(page, 'Class Strength Report');
  expect(await page.locator('.report-bar-fill').evaluateAll((f) => f.map((x) => x.style.width))).toEqual([
    '50%',
    '50%',
  ]);
});

test('the class filter re-runs the report shown; Marks Summary needs a class', async ({ page }) => {
  await openReports(page);
  await run(page, 'Marks Summary');
  await expect(page.locator('#reportArea .empty-state h3')).toHaveText('Select a class');
  await expect(page.locator('#reportArea .empty-state p')).toHaveText(
    'Class filter is required for marks summary',
  );

  await page.selectOption('#reportClass', String(ids.c10));
  await expect(page.locator('.report-title')).toHaveText('📈 Marks Summary — Class 10');
  await expect(page.locator('.stat-card')).toHaveText([
    '2Total Students',
    '2Passed',
    '0Failed',
    '74%Class Average',
  ]);
  // 181 of 200 is 90.5 %, 113 of 200 is 56.5 %: halves go up.
  expect(await rowTexts(page)).toEqual([
    '1 | Amit | 1 | 181 / 200 | 91% | A1 | Pass',
    '2 | Neha <i>Rani</i> | 3 | 113 / 200 | 57% | C1 | Pass',
  ]);

  await page.click('#closeBtn');
  await run(page, 'Student Register');
  expect((await rowTexts(page)).map((r) => r.split(' | ')[2])).toEqual(['Amit', 'Neha <i>Rani</i>']);
  await page.selectOption('#reportClass', String(ids.c2));
  await expect(page.locator('.report-total')).toHaveText('Total: 2 students');
  expect((await rowTexts(page)).map((r) => r.split(' | ')[2])).toEqual(['Sita', 'Ravi']);

  // The strength and the collection ignore the filter; the caste report lists every class.
  await page.click('#closeBtn');
  for (const r of REPORTS.filter((x) => x.key === 'class-strength' || x.key === 'fee-collection')) {
    await run(page, r.card);
    expect(await rowTexts(page)).toEqual(r.rows);
    await page.click('#closeBtn');
  }
  await run(page, 'Caste Category Report');
  expect(await rowTexts(page)).toEqual([
    'Class 10 | 0 | 0 | 0 | 0 | 0 | 0 | 0',
    'Class 2 | 1 | 1 | 0 | 0 | 0 | 0 | 2',
    'TOTAL | 1 | 1 | 0 | 0 | 0 | 0 | 2',
  ]);
});

test('close brings the cards back with an empty report area', async ({ page }) => {
  await openReports(page);
  await run(page, 'Fee Collection Summary');
  await page.click('#closeBtn');
  await expect(page.locator('#reportCards')).toBeVisible();
  await expect(page.locator('#reportControls')).toBeHidden();
  await expect(page.locator('#reportArea')).toBeEmpty();
});

test('the CSV holds the last register run, named after the report on screen', async ({ page }) => {
  await openReports(page);
  await run(page, 'Fee Due Report');
  await page.click('#csvBtn');
  await expect(toast(page, 'First run the Student Register report', 'error')).toBeVisible();

  // The register of Class 2, then the Fee Due Report: the CSV holds the register's rows.
  await page.click('#closeBtn');
  await run(page, 'Student Register');
  await page.selectOption('#reportClass', String(ids.c2));
  await expect(page.locator('.report-total')).toHaveText('Total: 2 students');
  await page.click('#closeBtn');
  await run(page, 'Fee Due Report');
  await page.selectOption('#reportClass', '');
  await expect(page.locator('.report-due-box .text-muted')).toHaveText('3 students');
  const download = page.waitForEvent('download');
  await page.click('#csvBtn');
  const file = await download;
  await expect(toast(page, 'CSV exported!', 'success')).toBeVisible();
  const day = new Date().toISOString().slice(0, 10);
  expect(file.suggestedFilename()).toBe(`report_fee-due_${day}.csv`);
  expect(fs.readFileSync(await file.path(), 'utf8')).toBe(
    '"Roll No","Name","Class","Gender","DOB","Father","Mother","Phone","Address","SR No.","Caste","Blood Group","Admission Date"\n' +
      '"2","Sita","Class 2","Female","—","","","","","","OBC","","—"\n' +
      '"10","Ravi","Class 2","Male","09 Jul 2016","Mohan Lal","","9829011111",' +
      '"House 5, ""Gali"" 3,\nNear the old well, Station Road, Kota, Rajasthan 324002","SR-101","General","","—"',
  );
});

test('the register CSV holds no student added after the report ran', async ({ page }) => {
  await openReports(page);
  await run(page, 'Student Register');
  await expect(page.locator('.report-total')).toHaveText('Total: 4 students');
  const late = await srv.invoke('saveStudent', { name: 'Late Comer', rollNo: '1', classId: ids.c2 });
  try {
    const download = page.waitForEvent('download');
    await page.click('#csvBtn');
    const text = fs.readFileSync(await (await download).path(), 'utf8');
    expect(text).not.toContain('Late Comer');
    // The second cell of each line that starts a row (Ravi's address goes on over two lines).
    const names = text
      .split('\n')
      .filter((line) => line.startsWith('"'))
      .map((line) => line.split('","')[1]);
    expect(names).toEqual(['Name', 'Amit', 'Neha <i>Rani</i>', 'Sita', 'Ravi']);
  } finally {
    await srv.invoke('deleteStudent', late);
  }
});

test('a report that cannot be computed says so', async ({ page }) => {
  await openReports(page);
  await page.route('**/api/invoke', (route) => {
    if (JSON.parse(route.request().postData()).command === 'getFeeDueReport')
      return route.fulfill({
        status: 500,
        contentType: 'application/json',
        body: '{"error":"disk I/O error"}',
      });
    return route.continue();
  });
  await run(page, 'Fee Due Report');
  await expect(toast(page, 'Could not run the report: disk I/O error', 'error')).toBeVisible();
  await expect(page.locator('#reportArea')).toBeEmpty();
  await expect(page.locator('#reportControls')).toBeVisible();
});

test('the printed page holds the report alone, its band in colour', async ({ page }) => {
  await openReports(page);
  await run(page, 'Fee Collection Summary');
  await page.emulateMedia({ media: 'print' });
  for (const hidden of ['.sidebar', '.topbar', '.page-header', '#reportControls', '.report-band-print'])
    await expect(page.locator(hidden)).toBeHidden();
  const band = await page
    .locator('.report-band')
    .evaluate((b) => [getComputedStyle(b).backgroundColor, getComputedStyle(b).webkitPrintColorAdjust]);
  expect(band).toEqual(['rgb(15, 76, 117)', 'exact']);
  expect(await page.locator('.main-content').evaluate((m) => m.getBoundingClientRect().left)).toBe(0);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'reports-print-'));
  const pdf = path.join(dir, 'report.pdf');
  await page.pdf({ path: pdf, format: 'A4', printBackground: true });
  expect(execFileSync('pdfinfo', [pdf]).toString()).toMatch(/Pages:\s+1\n/);
  execFileSync('pdftoppm', [
    '-r',
    '60',
    '-png',
    '-singlefile',
    pdf,
    test.info().outputPath('sorvint-reports-print'),
  ]);
  const text = execFileSync('pdftotext', [pdf, '-']).toString();
  expect(text).toContain('Fee Collection Summary');
  expect(text).not.toContain('Generate important school reports here');
  expect(text).not.toContain('Dashboard');
  expect(text.match(/Generated: 5\/4\/2025/g)).toHaveLength(1);
});

// A register longer than a page: 40 students with full addresses, and all of them owing fees.
test('the printed register keeps every column on A4 across, with its band above the first rows', async ({
  browser,
}) => {
  const { startServer } = require('./server');
  const own = await startServer();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'reports-register-'));
  try {
    const cls = await own.invoke('saveClass', { name: 'Class 7' });
    await own.invoke('saveFeeStructure', { classId: cls, annualFee: 9000 });
    const address = (i) => `House ${i}, Gali 3, Station Road, Kota, Rajasthan 324002`;
    for (let i = 1; i <= 40; i++)
      await own.invoke('saveStudent', {
        name: 'Kumari Priyanka Sharma ' + i,
        rollNo: String(i),
        classId: cls,
        gender: 'Female',
        dob: '2014-03-09',
        fatherName: 'Rameshwar Prasad Sharma',
        phone: '98290' + String(10000 + i),
        address: address(i),
        srNo: 'SR-' + (1000 + i),
      });
    const page = await browser.newPage();
    await openPage(page, own, 'reports.html');
    await run(page, 'Student Register');
    await expect(page.locator('.report-total')).toHaveText('Total: 40 students');
    await page.emulateMedia({ media: 'print' });
    const print = async (name) => {
      const pdf = path.join(dir, name + '.pdf');
      await page.pdf({ path: pdf, format: 'A4', preferCSSPageSize: true, printBackground: true });
      execFileSync('pdftoppm', ['-r', '60', '-png', pdf, test.info().outputPath('sorvint-reports-' + name)]);
      const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())[1]);
      const size = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(execFileSync('pdfinfo', [pdf]).toString());
      const text = (first, last = first) =>
        execFileSync('pdftotext', ['-f', String(first), '-l', String(last), pdf, '-'])
          .toString()
          .replace(/\s+/g, ' ');
      return { pages, width: Number(size[1]), height: Number(size[2]), text };
    };

    const register = await print('register');
    expect(register.width).toBeGreaterThan(register.height); // A4 across
    expect(register.pages).toBeGreaterThan(1);
    const first = register.text(1);
    expect(first).toContain('Student Register');
    expect(first).toMatch(/SR No\./i);
    expect(first).toContain('Kumari Priyanka Sharma 1 ');
    expect(first).toContain('SR-1001');
    expect(first).toContain(address(1));
    const all = register.text(1, register.pages);
    for (let i = 1; i <= 40; i++) {
      expect(all).toContain('SR-' + (1000 + i));
      expect(all).toContain(address(i));
      expect(all).toContain('98290' + String(10000 + i));
    }

    await page.emulateMedia({ media: 'screen' });
    await page.click('#closeBtn');
    await run(page, 'Fee Due Report');
    await page.emulateMedia({ media: 'print' });
    const due = await print('fee-due');
    expect(due.width).toBeLessThan(due.height); // the register's paper went with it
    expect(due.pages).toBeGreaterThan(1);
    expect(due.text(1)).toContain('Fee Due Report');
    expect(due.text(1)).toContain('Kumari Priyanka Sharma');
    await page.close();
  } finally {
    await own.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
