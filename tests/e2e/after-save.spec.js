// After a save, a form is ready for the next record with the cursor in its first field to fill, or
// says plainly that it edits the saved one: the next typing never lands in the record just saved.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, clearStores, toast, recordToasts } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

let ids;

test.beforeEach(async () => {
  await clearStores(srv);
  const c1 = await srv.invoke('saveClass', { name: 'Class 1' });
  const c12 = await srv.invoke('saveClass', { name: 'Class 12' });
  // Class 1 has three activities already; Class 12 none.
  for (const [i, name] of ['Art', 'Music', 'Games'].entries())
    await srv.invoke('saveOASubjectForm', { classId: c1, name, type: 'grade', order: i + 1 });
  const students = {};
  for (const [name, roll] of [
    ['Pooja', '1'],
    ['Karan', '2'],
    ['Neha', '3'],
  ])
    students[name] = await srv.invoke('saveStudent', { name, rollNo: roll, classId: c12 });
  const route = await srv.invoke('saveRoute', { name: 'Route 9', fromTo: 'Bundi → School' });
  ids = { c1, c12, route, ...students };
});

async function routes() {
  return srv.invoke('dbGetAll', 'transportRoutes');
}

test('the next route typed while the lists still reload is saved, not dropped', async ({ page }) => {
  await openPage(page, srv, 'transport.html');
  // Every route list asked for after the first save waits until the test lets it go.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let saves = 0;
  await page.route('**/api/invoke', async (route) => {
    const command = JSON.parse(route.request().postData()).command;
    if (command === 'saveRoute') saves++;
    if (command === 'getTransportRoutes' && saves > 0) await held;
    await route.continue();
  });
  const toasts = await recordToasts(page);
  await page.fill('#routeName', 'Route A');
  await page.press('#routeName', 'Enter');
  await expect.poll(toasts).toEqual(['Route saved!']);
  await expect(page.locator('#routeName')).toBeFocused();
  await page.keyboard.type('Route B');
  await page.keyboard.press('Enter');
  await expect.poll(toasts).toEqual(['Route saved!', 'Route saved!']);
  release();
  await expect(page.locator('#routeCount')).toHaveText('3 routes');
  expect((await routes()).map((r) => r.name).sort()).toEqual(['Route 9', 'Route A', 'Route B']);
});

test('a saved route is never overwritten by the next route typed', async ({ page }) => {
  await openPage(page, srv, 'transport.html');
  await page.click('#routeName');
  for (const [text, key] of [
    ['Route 1 - Sanganer', 'Tab'],
    ['Sanganer → School', 'Tab'],
    ['12', 'Tab'],
    ['Meena', 'Tab'],
    ['RJ 14 PA 2211', 'Tab'],
    ['9829055667', 'Enter'],
  ]) {
    await page.keyboard.type(text);
    await page.keyboard.press(key);
  }
  await expect(toast(page, 'Route saved!')).toBeVisible();
  // A new route next: every field empty, the cursor in the first.
  await expect(page.locator('#routeName')).toBeFocused();
  for (const f of ['routeName', 'routeFromTo', 'routeDist', 'routeDriver', 'routeVehicle', 'routeContact'])
    await expect(page.locator('#' + f)).toHaveValue('');

  await page.keyboard.type('Route 2 - Malviya Nagar');
  await page.keyboard.press('Tab');
  await page.keyboard.type('Malviya Nagar → School');
  await page.keyboard.press('Enter');
  await expect(page.locator('#routeCount')).toHaveText('3 routes');
  const byName = Object.fromEntries((await routes()).map((r) => [r.name, r]));
  expect(byName['Route 1 - Sanganer']).toMatchObject({
    fromTo: 'Sanganer → School',
    dist: '12',
    driver: 'Meena',
    contact: '9829055667',
  });
  expect(byName['Route 2 - Malviya Nagar']).toMatchObject({ fromTo: 'Malviya Nagar → School', contact: '' });

  // Editing says so; after its save the form is a new route's again.
  await page.locator('.route-line', { hasText: 'Route 9' }).getByRole('button', { name: '✏️ Edit' }).click();
  await expect(page.locator('#routeFormTitle')).toHaveText('✏️ Editing route: Route 9');
  await expect(page.locator('#saveRouteBtn')).toHaveText('💾 Update Route');
  await page.fill('#routeDriver', 'Kishan');
  await page.press('#routeDriver', 'Enter');
  await expect(page.locator('#routeFormTitle')).toHaveText('🛣️ Add / Edit Route');
  await expect(page.locator('#saveRouteBtn')).toHaveText('💾 Save Route');
  await expect(page.locator('#routeName')).toBeFocused();
  await page.keyboard.type('Route 3');
  await page.keyboard.press('Enter');
  await expect(page.locator('#routeCount')).toHaveText('4 routes');
  const after = await routes();
  expect(after.find((r) => r.id === ids.route)).toMatchObject({ name: 'Route 9', driver: 'Kishan' });
  expect(after.map((r) => r.name).sort()).toEqual([
    'Route 1 - Sanganer',
    'Route 2 - Malviya Nagar',
    'Route 3',
    'Route 9',
  ]);
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.screenshot({ path: test.info().outputPath('sorvint-route-after-save-1366.png') });
});

test('Assign Transport keeps the class after a save and offers the next student', async ({ page }) => {
  await openPage(page, srv, 'transport.html');
  await page.click('.tab-btn[data-tab="students"]');
  await page.selectOption('#assignClass', String(ids.c12));
  for (const [student, fee] of [
    ['Pooja', '400'],
    ['Neha', '450'],
  ]) {
    await page.selectOption('#assignStudent', String(ids[student]));
    await page.selectOption('#assignRoute', String(ids.route));
    await page.fill('#assignFee', fee);
    await page.press('#assignFee', 'Enter');
    await expect(toast(page, 'Student transport saved!').last()).toBeVisible();
    // The class stays; the student just assigned has left the list; the cursor is on the list.
    await expect(page.locator('#assignClass')).toHaveValue(String(ids.c12));
    await expect(page.locator('#assignStudent')).toBeFocused();
    await expect(page.locator('#assignStudent option')).not.toContainText([student]);
    await expect(page.locator('#assignFee')).toHaveValue('');
  }
  await expect(page.locator('#assignStudent option')).toHaveText(['— Select Student —', 'Karan (Roll: 2)']);
  const assigned = await srv.invoke('dbGetAll', 'studentTransport');
  expect(assigned.map((a) => [a.studentId, a.fee])).toEqual([
    [ids.Pooja, 400],
    [ids.Neha, 450],
  ]);
});

test('the activity form keeps its class, and a class typed by name gets its own display order', async ({
  page,
}) => {
  await openPage(page, srv, 'academic.html');
  await page.getByRole('tab', { name: '🎯 Other Activities' }).click();
  // Typing "Class 12" passes through "Class 1" on the way; the order follows the class chosen.
  await page.focus('#oaClass');
  await page.keyboard.type('Class 12');
  await expect(page.locator('#oaClass')).toHaveValue(String(ids.c12));
  await expect(page.locator('#oaOrder')).toHaveValue('1');
  await page.keyboard.press('Tab');
  await page.keyboard.type('Yoga');
  await page.keyboard.press('Enter');
  await expect(toast(page, '"Yoga" added!')).toBeVisible();
  await expect(page.locator('#oaClass')).toHaveValue(String(ids.c12));
  await expect(page.locator('#oaName')).toBeFocused();
  await expect(page.locator('#oaOrder')).toHaveValue('2');
  await page.keyboard.type('Dance');
  await page.keyboard.press('Enter');
  await expect(toast(page, '"Dance" added!')).toBeVisible();
  await expect(page.locator('#oaOrder')).toHaveValue('3');

  // An order the clerk typed is left alone when the class changes.
  await page.fill('#oaOrder', '7');
  await page.selectOption('#oaClass', String(ids.c1));
  await expect(page.locator('#oaOrder')).toHaveValue('7');

  const all = await srv.invoke('dbGetAll', 'oaSubjects');
  expect(all.filter((a) => a.classId === ids.c12).map((a) => [a.name, a.order])).toEqual([
    ['Yoga', 1],
    ['Dance', 2],
  ]);
  expect(all.filter((a) => a.classId === ids.c1).map((a) => a.order)).toEqual([1, 2, 3]);
});

test('the fee structure form says it edits the saved structure of its class', async ({ page }) => {
  await openPage(page, srv, 'finance.html');
  await page.selectOption('#feeClass', String(ids.c12));
  await expect(page.locator('#feeFormMode')).toBeHidden();
  await page.fill('#annualFee', '12000');
  await page.click('#saveFeeBtn');
  await expect(toast(page, 'Fee structure saved!')).toBeVisible();
  await expect(page.locator('#feeFormMode')).toBeVisible();
  await expect(page.locator('#feeFormMode')).toHaveText(
    '✏️ Editing the saved fee structure of Class 12: saving replaces it.',
  );
  await page.selectOption('#feeClass', String(ids.c1));
  await expect(page.locator('#feeFormMode')).toBeHidden();
  await page.selectOption('#feeClass', String(ids.c12));
  await expect(page.locator('#feeFormMode')).toBeVisible();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.screenshot({ path: test.info().outputPath('sorvint-fee-form-editing-1366.png') });
});
