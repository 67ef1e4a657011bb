// The read-only view: a snapshot, or a backup file chosen on the Backup page, opens in place of the
// live records; every page names it at its foot, reads and receipts come from it, a save is
// refused, and "⬅ Back to the live records" returns to the records as they were. In India.
const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { useServer } = require('./server');
const { openPage, clearStores, toast } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

const SNAPSHOT = '20261216-050306-000-daily.sqlite';
const SNAPSHOT_LABEL = 'snapshot of 16/12/2026 10:33, Daily';
const refusal = (label) =>
  'This is a read-only copy (' + label + '); go back to the live records to change anything';

// Every page of the program, as the sidebar lists them, and the school's profile.
const PAGES = [
  'index.html',
  'registration.html',
  'students.html',
  'academic.html',
  'marks-entry.html',
  'id-card.html',
  'finance.html',
  'transport.html',
  'result.html',
  'reports.html',
  'permission-letter.html',
  'promoted-to.html',
  'school-setup.html',
  'backup-data.html',
];

// A snapshot of the live file as the program takes one: an online backup of the store standing
// alone (no log beside it), with what the list shows of it in its own table.
function takeSnapshotFile() {
  const dir = path.join(srv.dataDir, 'snapshots');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, SNAPSHOT);
  fs.rmSync(file, { force: true });
  execFileSync('sqlite3', [path.join(srv.dataDir, 'SorvintSchoolDB.sqlite'), `.backup '${file}'`]);
  execFileSync('sqlite3', [
    file,
    'PRAGMA journal_mode=DELETE; CREATE TABLE sorvint_snapshot (key TEXT PRIMARY KEY, value TEXT NOT NULL);' +
      " INSERT INTO sorvint_snapshot VALUES ('at', '2026-12-16T05:03:06.000Z'), ('kind', 'daily')," +
      " ('why', 'Daily'), ('day', '2026-12-16'), ('counts', '{}');",
  ]);
}

let ids;

// Class 3 with Ravi, who paid 7500 (RCP-0041): that is the snapshot. Afterwards the live records
// move on: Ravi is renamed and Meena joins.
test.beforeEach(async () => {
  await srv.invoke('closeReadOnlyCopy');
  await clearStores(srv);
  await srv.invoke('saveSchoolInfo', { name: 'Saraswati Vidya Mandir', address: 'Station Road, Kota' });
  const c3 = await srv.invoke('saveClass', { name: 'Class 3' });
  await srv.invoke('saveFeeStructure', { classId: c3, annualFee: 10000 });
  const ravi = await srv.invoke('saveStudent', {
    name: 'Ravi Kumar',
    fatherName: 'Mohan Lal',
    rollNo: '2',
    classId: c3,
  });
  await srv.invoke('dbAdd', 'feePayments', {
    studentId: ravi,
    amount: 7500,
    date: '2025-04-05',
    receiptNo: 'RCP-0041',
    installment: 1,
    mode: 'Cash',
    remarks: '',
    classId: c3,
  });
  takeSnapshotFile();
  await srv.invoke('saveStudent', { ...(await srv.invoke('getStudent', ravi)), name: 'Ravi Later' });
  await srv.invoke('saveStudent', { name: 'Meena', rollNo: '3', classId: c3 });
  ids = { c3, ravi };
});

function banner(page) {
  return page.locator('#copyBanner');
}

function studentNames(page) {
  return page.locator('#studentsBody .student-name');
}

test('a snapshot opens read-only: every page names it, its students and receipts show, a save is refused, and the way back returns to the live records', async ({
  page,
}) => {
  await openPage(page, srv, 'students.html');
  await expect(banner(page)).toHaveCount(0);
  await expect(studentNames(page)).toHaveText(['Ravi Later', 'Meena']);
  const opened = await page.evaluate((name) => window.openSnapshotReadOnly(name), SNAPSHOT);
  expect(opened.label).toBe(SNAPSHOT_LABEL);

  for (const name of PAGES) {
    await openPage(page, srv, name);
    await expect(banner(page), name).toContainText(SNAPSHOT_LABEL);
    await expect(
      banner(page).getByRole('button', { name: '⬅ Back to the live records' }),
      name,
    ).toBeVisible();
  }

  await openPage(page, srv, 'students.html');
  await expect(studentNames(page)).toHaveText(['Ravi Kumar']);
  for (const [w, h] of [
    [1366, 768],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.screenshot({ path: test.info().outputPath(`sorvint-read-only-copy-${w}.png`) });
  }

  // The receipt of the copy's payment, reprinted and printed from it.
  await page.clock.setFixedTime(new Date('2025-08-10T10:00:00+05:30'));
  await openPage(page, srv, 'finance.html');
  await page.click('.tab-btn[data-tab="fees"]');
  const ravi = page
    .locator('#feeBody tr')
    .filter({ has: page.locator('.student-name', { hasText: 'Ravi' }) });
  await expect(ravi.locator('.student-name')).toHaveText('Ravi Kumar');
  await ravi.getByRole('button').click();
  await expect(page.locator('#collectModal')).toBeVisible();
  await page
    .locator('#collectHistory .history-line')
    .first()
    .getByRole('button', { name: '🖨 Reprint' })
    .click();
  const sheet = page.frameLocator('#receiptBody iframe').locator('.receipt');
  await expect(sheet.locator('.rc-row').first()).toHaveText('Receipt No.RCP-0041');
  await expect(sheet.locator('.rc-row').filter({ hasText: 'Student Name' })).toHaveText(
    'Student NameRavi Kumar',
  );
  const [popup] = await Promise.all([
    page.waitForEvent('popup'),
    page.evaluate(() => {
      const realOpen = window.open;
      window.open = function () {
        const win = realOpen.apply(window, arguments);
        win.print = () => (window.__printed = (window.__printed || 0) + 1);
        return win;
      };
    }),
    page.click('#receiptPrintBtn'),
  ]);
  await expect(popup.locator('.rc-row').first()).toHaveText('Receipt No.RCP-0041');
  await expect.poll(() => page.evaluate(() => window.__printed || 0)).toBeGreaterThan(0);
  await popup.close();
  await page.locator('#receiptModal .btn-close').click();

  // A payment collected from the copy is refused with the copy's name, and nothing is stored.
  await ravi.getByRole('button').click();
  await page.fill('#collectAmount', '2500');
  await page.click('#collectBtn');
  await expect(toast(page, refusal(SNAPSHOT_LABEL), 'error')).toBeVisible();
  await expect(page.locator('#collectModal')).toBeVisible();
  await page.locator('#collectModal .btn-close').click();

  // Back: the live records, with nothing of the attempt in them.
  await Promise.all([
    page.waitForEvent('load'),
    banner(page).getByRole('button', { name: '⬅ Back to the live records' }).click(),
  ]);
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
  await expect(banner(page)).toHaveCount(0);
  await openPage(page, srv, 'students.html');
  await expect(studentNames(page)).toHaveText(['Ravi Later', 'Meena']);
  expect(await srv.invoke('getAllPayments')).toHaveLength(1);
  expect((await srv.invoke('storeInfo')).copy).toBeNull();
});

test('a backup file opens read-only from the Backup page; a foreign file is refused as a restore refuses it', async ({
  page,
}) => {
  const backup = JSON.stringify({
    version: 3,
    stores: {
      classes: [{ id: 4, name: 'Class 8' }],
      students: [{ id: 9, name: 'Kavita Sharma', rollNo: '1', classId: 4 }],
    },
  });
  await openPage(page, srv, 'backup-data.html');
  // The file's own button (the snapshot list below has one per snapshot)
  const open = page.locator('#viewBackupBtn');
  await expect(open).toHaveText('👁 Open read-only');
  await expect(open).toBeDisabled();
  await page.setInputFiles('#fileInput', {
    name: 'other-program.json',
    mimeType: 'application/json',
    buffer: Buffer.from('{"records": []}'),
  });
  await expect(toast(page, 'This is not a valid Sorvint backup file', 'error')).toBeVisible();
  await expect(open).toBeDisabled();

  await page.setInputFiles('#fileInput', {
    name: 'school-2025.json',
    mimeType: 'application/json',
    buffer: Buffer.from(backup),
  });
  await expect(open).toBeEnabled();
  await open.click();
  await page.waitForURL('**/index.html');
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
  await expect(banner(page)).toContainText('backup file school-2025.json');
  await openPage(page, srv, 'students.html');
  await expect(studentNames(page)).toHaveText(['Kavita Sharma']);

  await Promise.all([
    page.waitForEvent('load'),
    banner(page).getByRole('button', { name: '⬅ Back to the live records' }).click(),
  ]);
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
  await expect(banner(page)).toHaveCount(0);
  await expect(studentNames(page)).toHaveText(['Ravi Later', 'Meena']);
  expect(await srv.invoke('getAllClasses')).toHaveLength(1);
  expect(ids.c3).toBeGreaterThan(0);
});
