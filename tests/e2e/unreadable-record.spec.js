// A record that SQLite's own reader passes but that is no JSON the program reads (a lone surrogate
// in a \u escape), written straight into the file by another program: the pages that list its store
// leave it out, say once which record that is, and go on.
const path = require('path');
const { execFileSync } = require('child_process');
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, toast } = require('./pages');

const srv = useServer(test);
test.use({ timezoneId: 'Asia/Kolkata' });

const WARNING =
  'Record 99 of students cannot be read and is left out; restore a backup or remove it from the Backup page';

test.beforeAll(async () => {
  await srv.invoke('saveSchoolInfo', { name: 'Adarsh Vidyalaya', address: 'Kota', contact1: '9829011111' });
  const cls = await srv.invoke('saveClass', { name: 'Class 3' });
  await srv.invoke('saveFeeStructure', { classId: cls, annualFee: 10000 });
  for (const [name, rollNo] of [
    ['Ravi', '2'],
    ['Sita', '10'],
  ])
    await srv.invoke('saveStudent', { name, rollNo, classId: cls });
  const file = path.join(srv.dataDir, 'SorvintSchoolDB.sqlite');
  const record = '{"id":99,"name":"\\ud800","rollNo":"1","classId":' + cls + '}';
  execFileSync('sqlite3', [file, "INSERT INTO students (id, data) VALUES (99, '" + record + "')"]);
});

test('the fee page and the dashboard leave the record out, say which it is, and go on', async ({ page }) => {
  await page.clock.setFixedTime(new Date('2025-08-10T10:00:00+05:30'));
  await openPage(page, srv, 'finance.html');
  await expect(toast(page, WARNING, 'warning')).toBeVisible();
  await expect(toast(page, 'Could not load')).toHaveCount(0);
  await page.click('.tab-btn[data-tab="fees"]');
  await expect(page.locator('#feeBody .student-name')).toHaveText(['Ravi', 'Sita']);
  await page.screenshot({ path: test.info().outputPath('finance.png') });

  await openPage(page, srv, 'index.html');
  await expect(toast(page, WARNING, 'warning')).toHaveCount(1);
  await expect(toast(page, 'Could not load')).toHaveCount(0);
});
