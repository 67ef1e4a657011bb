// The backup page: summary, export, restore (Merge and Replace All), refused files, full reset.
const { test, expect } = require('@playwright/test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { ALL_STORES, openPage: open, clearStores, toast } = require('./pages');

const srv = useServer(test);

const PHOTO = 'data:image/jpeg;base64,' + Buffer.alloc(30000, 7).toString('base64');
const STORES = ALL_STORES;

async function seedSchool() {
  await clearStores(srv);
  await srv.invoke('dbPut', 'school', { name: "St. Mary's School, Jaipur", logo: PHOTO, address: 'MI Road' });
  await srv.invoke('dbPut', 'classes', { id: 1, name: 'Class 1' });
  await srv.invoke('dbPut', 'students', { id: 3, name: 'Asha', classId: 1, rollNo: '2', photo: PHOTO });
  await srv.invoke('dbPut', 'students', { id: 8, name: 'राहुल', classId: 1, rollNo: '10', photo: '' });
  await srv.invoke('dbPut', 'subjects', { classId: 1, name: 'Hindi', mm_fa1: 20 });
  await srv.invoke('dbPut', 'marks', { studentId: 3, subjectId: 1, classId: 1, fa1: 18 });
  await srv.invoke('dbPut', 'otherActivities', { classId: 1, grades: { 3: { art: 'A' } } });
  await srv.invoke('dbPut', 'oaSubjects', { classId: 1, name: 'Art' });
  await srv.invoke('dbPut', 'workingDays', { classId: 1, studentId: null, days: 220 });
  await srv.invoke('dbPut', 'fees', { classId: 1, inst: [1000, 1000, 1000, 500] });
  await srv.invoke('dbPut', 'feePayments', { id: 40, studentId: 3, receiptNo: 'RCP-0040', amount: 1500 });
  await srv.invoke('dbPut', 'transportRoutes', { name: 'Route 1', fee: 600 });
  await srv.invoke('dbPut', 'studentTransport', { studentId: 3, routeId: 1 });
  await srv.invoke('dbPut', 'transportPayments', { studentId: 3, month: 'Apr', receiptNo: 'TR-0001' });
  await srv.invoke('dbPut', 'receipts', { no: 'X-1', extra: { deep: [1, 2] } });
  await srv.invoke('dbPut', 'promotionHistory', { date: '2025-04-01T05:00:00.000Z', from: 'Class 1' });
}

// Every record of every store, photos whole.
async function everything() {
  const all = {};
  for (const store of STORES) {
    const list = await srv.invoke('dbGetAll', store);
    all[store] = [];
    for (const r of list) all[store].push(await srv.invoke('dbGet', store, r.id));
  }
  return all;
}

async function openPage(page) {
  await open(page, srv, 'backup-data.html');
  await expect(page.locator('#summaryGrid .summary-row')).toHaveCount(15);
}

async function exportFile(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#exportBtn')]);
  const file = path.join(os.tmpdir(), 'sorvint-backup-' + process.pid + '-' + Date.now() + '.json');
  await download.saveAs(file);
  return { file, name: download.suggestedFilename() };
}

function writeTemp(name, text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-backup-'));
  const file = path.join(dir, name);
  fs.writeFileSync(file, text);
  return file;
}

async function chooseFile(page, file) {
  await page.setInputFiles('#fileInput', file);
}

async function restore(page, mode) {
  await page.check(`input[name="restoreMode"][value="${mode}"]`);
  await page.click('#restoreBtn');
  await page.click('.confirm-delete');
  await expect(page.locator('#restoreLabel')).toHaveText(/Complete!|Restore failed/);
  await expect(page.locator('#restoreBtn')).toBeEnabled();
}

test.describe.configure({ mode: 'serial' });

test('summary shows every store with its count, and the page looks right', async ({ page }) => {
  await seedSchool();
  await openPage(page);
  const rows = page.locator('#summaryGrid .summary-row');
  await expect(rows.nth(0)).toHaveText(/🏫 School\s*1/);
  await expect(rows.nth(1)).toHaveText(/Students\s*2/);
  await expect(rows.nth(14)).toHaveText(/⬆️ Promotions\s*1/);
  await expect(page.locator('#includeList input:checked')).toHaveCount(6);
  await expect(page.locator('#restoreBtn')).toBeDisabled();
  await expect(page.locator('#fileInfo')).toBeHidden();
  await page.screenshot({ path: test.info().outputPath('backup-page.png'), fullPage: true });
});

test('an export of the transport group holds exactly its stores and the school name', async ({ page }) => {
  await openPage(page);
  for (const box of await page.locator('#includeList input').all()) await box.uncheck();
  await page.click('#exportBtn');
  await expect(toast(page, 'Select something for backup', 'error')).toBeVisible();
  await expect(page.locator('#exportBtn')).toHaveText('📥 Download Backup File');
  await page.check('#includeList input[value="transport"]');
  const { file, name } = await exportFile(page);
  expect(name).toMatch(/^Sorvint_Backup_St__Mary_s_School__Jaipur_\d{4}-\d{2}-\d{2}\.json$/);
  const text = fs.readFileSync(file, 'utf8');
  const data = JSON.parse(text);
  expect(Object.keys(data)).toEqual(['version', 'app', 'exportedAt', 'school', 'stores']);
  expect(data.school).toBe("St. Mary's School, Jaipur");
  expect(Object.keys(data.stores)).toEqual(['transportRoutes', 'studentTransport', 'transportPayments']);
  expect(text).toBe(JSON.stringify(data, null, 2));
  await expect(toast(page, 'The backup file has been downloaded!', 'success')).toBeVisible();
});

test('export, full reset and Replace All bring every record back; Merge twice equals once', async ({
  page,
}) => {
  await seedSchool();
  const before = await everything();
  await openPage(page);
  const { file } = await exportFile(page);
  expect(Object.keys(JSON.parse(fs.readFileSync(file, 'utf8')).stores)).toContain('promotionHistory');

  // The full reset asks twice, then goes to the school profile.
  await page.click('#resetBtn');
  await expect(page.locator('.confirm-message')).toContainText('ALL DATA WILL BE DELETED');
  await page.click('.confirm-delete');
  await expect(page.locator('.confirm-message')).toContainText('Last chance!');
  await page.screenshot({ path: test.info().outputPath('backup-reset-confirm.png') });
  await page.click('.confirm-delete');
  await expect(toast(page, 'All the data has been deleted.', 'success')).toBeVisible();
  await page.waitForURL(/school-setup\.html/);
  for (const store of STORES) expect(await srv.invoke('dbGetAll', store)).toEqual([]);

  await openPage(page);
  await chooseFile(page, file);
  await expect(page.locator('#restoreBtn')).toBeEnabled();
  await expect(page.locator('#infoSchool')).toHaveText("St. Mary's School, Jaipur");
  await expect(page.locator('#infoRecords')).toHaveText('16 records (15 stores)');
  await restore(page, 'replace');
  await expect(page.locator('#restoreLabel')).toHaveText('Complete!');
  const log = page.locator('#restoreLog');
  await expect(log).toContainText('▶ Mode: Replace All');
  await expect(log).toContainText('✅ Existing data cleared');
  await expect(log).toContainText('✅ students: 2 records restored');
  await expect(log).toContainText('✅ Restore complete! Total: 16 records');
  await expect(toast(page, 'Restore complete! 16 records restored.', 'success')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('backup-restored.png'), fullPage: true });
  expect(await everything()).toEqual(before);
  // The numbering moved past the restored ids.
  expect(await srv.invoke('dbAdd', 'feePayments', { receiptNo: 'RCP-0041' })).toBe(41);
  await srv.invoke('dbDelete', 'feePayments', 41);

  await restore(page, 'merge');
  const once = await everything();
  await restore(page, 'merge');
  expect(await everything()).toEqual(once);
  expect(once).toEqual(before);
});

test('refused files show their message and change nothing', async ({ page }) => {
  await seedSchool();
  const before = await everything();
  await openPage(page);
  const cases = [
    ['BACKUP.JSON', '{"version":3,"stores":{}}', 'Select only the .json file'],
    ['notes.json', 'this is not json', 'The file could not be parsed: '],
    ['noversion.json', '{"stores":{}}', 'This is not a valid Sorvint backup file'],
    ['nostores.json', '{"version":3}', 'This is not a valid Sorvint backup file'],
    ['storeslist.json', '{"version":3,"stores":[]}', 'This is not a valid Sorvint backup file'],
  ];
  // The page's clock moves only when told: each refusal stays the usual 3 s, no longer.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  for (const [name, text, message] of cases) {
    await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
    await chooseFile(page, writeTemp(name, text));
    const shown = toast(page, message, 'error');
    await expect(shown).toBeVisible();
    await page.clock.runFor(2999);
    await expect(shown).not.toHaveClass(/leaving/);
    await page.clock.runFor(1);
    await expect(shown).toHaveClass(/leaving/);
  }
  await expect(page.locator('#restoreBtn')).toBeDisabled();
  expect(await everything()).toEqual(before);
});

test('records that cannot be written are counted, logged and warned about', async ({ page }) => {
  await seedSchool();
  const before = await everything();
  await openPage(page);
  const file = writeTemp(
    'odd.json',
    JSON.stringify({
      version: 3,
      exportedAt: '2025-04-05T10:30:00.000Z',
      school: 'Odd <b>School</b>',
      stores: {
        classes: [{ id: 'x' }, { id: 1.5 }, { id: 0 }],
        nosuchstore: [{ id: 1 }, { id: 2 }, { id: 3 }],
        marks: { id: 1 },
        fees: [],
      },
    }),
  );
  await chooseFile(page, file);
  await expect(page.locator('#infoSchool')).toHaveText('Odd <b>School</b>');
  await expect(page.locator('#infoRecords')).toHaveText('6 records (4 stores)');
  await restore(page, 'merge');
  const log = page.locator('#restoreLog');
  await expect(log).toContainText('✅ classes: 0 records restored (3 errors)');
  await expect(log).toContainText('✅ nosuchstore: 0 records restored (3 errors)');
  await expect(log).toContainText('⏭ marks: skip (0 records)');
  await expect(log).toContainText('⏭ fees: skip (0 records)');
  await expect(log).toContainText('⚠️ 6 An error occurred in the records');
  await expect(toast(page, '6 could not be restored', 'warning')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('backup-errors.png'), fullPage: true });
  expect(await everything()).toEqual(before);
});

test('an upload cut off midway changes nothing, says so and keeps the file loaded before it', async ({
  page,
}) => {
  await seedSchool();
  const before = await everything();
  await openPage(page);
  const { file } = await exportFile(page);
  await chooseFile(page, file);
  await expect(page.locator('#restoreBtn')).toBeEnabled();
  const loaded = await page.locator('#infoFile').textContent();
  // The connection breaks while the file is on its way.
  await page.route('**/api/backup-upload/**', (route) => route.abort('connectionreset'));
  await chooseFile(page, writeTemp('other.json', JSON.stringify({ version: 3, stores: { classes: [] } })));
  await expect(toast(page, 'nothing was changed: choose it again', 'error')).toBeVisible();
  await page.unroute('**/api/backup-upload/**');
  await expect(page.locator('#infoFile')).toHaveText(loaded);
  await expect(page.locator('#restoreBtn')).toBeEnabled();
  await expect(page.locator('#dropHint')).toHaveText('Click here and select the file (.json)');
  expect(await everything()).toEqual(before);
  // The earlier file still restores.
  await restore(page, 'replace');
  await expect(page.locator('#restoreLabel')).toHaveText('Complete!');
  expect(await everything()).toEqual(before);
});

test('a file replaced on disk after it was chosen restores as it was read, whole', async ({ page }) => {
  await seedSchool();
  const before = await everything();
  await openPage(page);
  const { file } = await exportFile(page);
  await chooseFile(page, file);
  await expect(page.locator('#infoRecords')).toHaveText('16 records (15 stores)');
  fs.writeFileSync(file, JSON.stringify({ version: 3, stores: { classes: [{ id: 9, name: 'Class 9' }] } }));
  await srv.invoke('dbPut', 'classes', { id: 5, name: 'Class 5' });
  await restore(page, 'replace');
  await expect(page.locator('#restoreLog')).toContainText('✅ Restore complete! Total: 16 records');
  expect(await everything()).toEqual(before);
});
