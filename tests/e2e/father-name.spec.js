// Namesakes told apart by their father's name: the register's search finds a student by it, and the
// fee and transport searches find by it and show it beside the name.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage } = require('./pages');

const srv = useServer(test);
test.use({ timezoneId: 'Asia/Kolkata' });

const FATHERS = ['Suresh Kumar', 'Mahesh Meena', 'Dinesh Saini', 'Naresh Jain', 'Umesh Yadav'];
const ids = {};

test.beforeAll(async () => {
  const c4 = await srv.invoke('saveClass', { name: 'Class 4' });
  const c7 = await srv.invoke('saveClass', { name: 'Class 7' });
  await srv.invoke('saveFeeStructure', { classId: c4, annualFee: 8000 });
  await srv.invoke('saveFeeStructure', { classId: c7, annualFee: 8000 });
  const route = await srv.invoke('saveRoute', { name: 'Route 2', fromTo: 'Kota → School' });
  // Five students named Ramesh Kumar, in two classes.
  for (const [i, father] of FATHERS.entries()) {
    ids[father] = await srv.invoke('saveStudent', {
      name: 'Ramesh Kumar',
      fatherName: father,
      rollNo: String(i + 1),
      classId: i < 3 ? c4 : c7,
    });
    await srv.invoke('saveStudentTransport', {
      studentId: ids[father],
      routeId: route,
      fee: 300,
      joinMonth: 3,
      joinYear: 2025,
    });
  }
});

test('the register finds a student by the father’s name', async ({ page }) => {
  await openPage(page, srv, 'students.html');
  await expect(page.locator('#studentsBody tr')).toHaveCount(5);
  await page.locator('#searchBox').pressSequentially('MEENA');
  await expect(page.locator('#studentsBody tr')).toHaveCount(1);
  await expect(page.locator('#studentsBody .student-sub')).toHaveText('Roll: 2');
  await page.fill('#searchBox', 'esh'); // every father's name holds it
  await expect(page.locator('#studentsBody tr')).toHaveCount(5);
  await page.fill('#searchBox', 'naresh jain');
  await expect(page.locator('#studentsBody .student-sub')).toHaveText('Roll: 4');
});

test('the fee and transport searches find by the father’s name and show it beside the name', async ({
  page,
}) => {
  await page.clock.setFixedTime(new Date('2025-08-10T10:00:00+05:30'));
  await openPage(page, srv, 'finance.html');
  await page.click('.tab-btn[data-tab="fees"]');
  await expect(page.locator('#feeBody .father-name')).toHaveText(FATHERS.map((f) => 'Father: ' + f));
  await page.fill('#feeSearch', 'saini');
  await expect(page.locator('#feeBody tr')).toHaveCount(1);
  await expect(page.locator('#feeBody tr td').first()).toContainText('Ramesh KumarFather: Dinesh Saini');
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.screenshot({ path: test.info().outputPath('sorvint-fee-search-father-1366.png') });

  await openPage(page, srv, 'transport.html');
  await page.click('.tab-btn[data-tab="students"]');
  await page.fill('#assignSearch', 'yadav');
  await expect(page.locator('#assignBody tr')).toHaveCount(1);
  await expect(page.locator('#assignBody .father-name')).toHaveText('Father: Umesh Yadav');
  await page.click('.tab-btn[data-tab="collection"]');
  await page.fill('#colSearch', 'suresh');
  await expect(page.locator('#colBody tr')).toHaveCount(1);
  await expect(page.locator('#colBody .father-name')).toHaveText('Father: Suresh Kumar');
  await page.screenshot({ path: test.info().outputPath('sorvint-transport-search-father-1366.png') });
});
