// Deleting with the counts in view and undoing: each delete's confirmation says what the delete
// takes with it, as the engine counts it, and nothing goes until the clerk confirms; the delete's
// toast, and the Backup page while nothing has changed since, offer "↩ Undo".
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { ALL_STORES, openPage, waitReady, clearStores, toast, confirmBox } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });

let ids;

// Class 10 with Asha Verma, Ravi and Meena, two subjects and an activity; Asha has marks in both
// subjects, two fee payments, a transport assignment and three transport payments; Ravi has marks.
// Class 9 with Arjun stays out of every count.
test.beforeEach(async () => {
  await clearStores(srv);
  const c10 = await srv.invoke('saveClassForm', { name: 'Class 10' });
  const c9 = await srv.invoke('saveClassForm', { name: 'Class 9' });
  const maths = await srv.invoke('saveSubjectForm', { classId: c10, name: 'Maths', type: 'Main' });
  const hindi = await srv.invoke('saveSubjectForm', { classId: c10, name: 'Hindi', type: 'Main' });
  await srv.invoke('saveOASubjectForm', { classId: c10, name: 'Art' });
  const asha = await srv.invoke('saveStudent', { name: 'Asha Verma', classId: c10, rollNo: '1' });
  const ravi = await srv.invoke('saveStudent', { name: 'Ravi', classId: c10, rollNo: '2' });
  await srv.invoke('saveStudent', { name: 'Meena', classId: c10, rollNo: '3' });
  const arjun = await srv.invoke('saveStudent', { name: 'Arjun', classId: c9, rollNo: '1' });
  for (const [student, subject] of [
    [asha, maths],
    [asha, hindi],
    [ravi, maths],
  ])
    await srv.invoke('saveMark', { studentId: student, classId: c10, subjectId: subject, fa1: 8 });
  await srv.invoke('saveMark', { studentId: arjun, classId: c9, subjectId: 99, fa1: 8 });
  for (const no of ['RCP-0001', 'RCP-0002'])
    await srv.invoke('savePayment', { studentId: asha, amount: 500, receiptNo: no });
  await srv.invoke('savePayment', { studentId: arjun, amount: 500, receiptNo: 'RCP-0003' });
  const route = await srv.invoke('saveRoute', { name: 'Route 1', fromTo: 'Kota → School', dist: '8' });
  await srv.invoke('saveStudentTransport', {
    studentId: asha,
    routeId: route,
    fee: 400,
    pickup: 'Main Chowk',
    joinMonth: 3,
    joinYear: 2025,
  });
  for (const month of [3, 4, 5])
    await srv.invoke('dbAdd', 'transportPayments', {
      studentId: asha,
      month,
      year: 2025,
      amount: 400,
      receiptNo: 'TR-000' + month,
      routeId: route,
    });
  ids = { c10, c9, asha, ravi, arjun, maths };
});

function acadRow(page, list, name) {
  return page.locator(`#${list} .acad-row`).filter({ has: page.locator('.row-name', { hasText: name }) });
}

// Each delete, from the page the clerk starts it on: how the question is opened, and what it counts.
const CASES = [
  {
    what: 'a class',
    page: 'academic.html',
    open: (page) =>
      acadRow(page, 'classList', 'Class 10').getByRole('button', { name: 'Delete class Class 10' }).click(),
    text:
      'Class 10 and its 3 students, 2 subjects, 3 marks records, 2 fee payments, 1 transport assignment ' +
      'and 3 transport payments will be deleted',
  },
  {
    what: 'a subject',
    page: 'academic.html',
    open: async (page) => {
      await page.getByRole('tab', { name: '📖 Subject Master' }).click();
      await acadRow(page, 'subjList', 'Maths').getByRole('button', { name: 'Delete subject Maths' }).click();
    },
    text: 'Maths (Class 10) and its 2 marks records will be deleted',
  },
  {
    what: 'an activity',
    page: 'academic.html',
    open: async (page) => {
      await page.click('.tab-btn[data-tab="oa"]');
      await acadRow(page, 'oaList', 'Art').getByRole('button', { name: 'Delete activity Art' }).click();
    },
    text: 'Art (Class 10) will be deleted',
  },
  {
    what: 'a student',
    page: 'students.html',
    open: (page) =>
      page
        .locator('#studentsBody tr', { hasText: 'Asha Verma' })
        .locator('button[data-action="delete"]')
        .click(),
    text: 'Asha Verma with 2 marks records, 2 fee payments, 1 transport assignment and 3 transport payments will be deleted',
  },
  {
    what: 'a transport assignment',
    page: 'transport.html',
    open: async (page) => {
      await page.click('.tab-btn[data-tab="students"]');
      await page.locator('#assignBody tr').filter({ hasText: 'Asha Verma' }).getByTitle('Remove').click();
    },
    text: 'The transport assignment of Asha Verma and its 3 transport payments will be deleted',
  },
];

const STORES = ['classes', 'subjects', 'oaSubjects', 'students', 'marks', 'feePayments'].concat([
  'studentTransport',
  'transportPayments',
]);

async function storeCounts() {
  const out = {};
  for (const store of STORES) out[store] = (await srv.invoke('dbGetAll', store)).length;
  return out;
}

for (const c of CASES) {
  test(`deleting ${c.what} asks with the counts of what goes; Cancel keeps everything`, async ({ page }) => {
    const before = await storeCounts();
    await openPage(page, srv, c.page);
    await c.open(page);
    const box = confirmBox(page);
    await expect(box.locator('.confirm-detail')).toHaveText(c.text);
    // The counts stand between the question and its warning line.
    const order = await box
      .locator('.confirm-message > *')
      .evaluateAll((nodes) => nodes.map((n) => n.className || n.tagName));
    const at = order.indexOf('confirm-detail');
    expect(at).toBeGreaterThanOrEqual(0);
    if (order.includes('confirm-warning')) expect(order.indexOf('confirm-warning')).toBeGreaterThan(at);
    await box.getByRole('button', { name: 'Cancel' }).click();
    await expect(box).toHaveCount(0);
    expect(await storeCounts()).toEqual(before);
  });
}

test('a record that has gone meanwhile is not asked about: the toast says why', async ({ page }) => {
  await openPage(page, srv, 'students.html');
  await srv.invoke('deleteStudentCascade', ids.ravi);
  await page.locator('#studentsBody tr', { hasText: 'Ravi' }).locator('button[data-action="delete"]').click();
  await expect(
    page.locator('.toast.toast-error', { hasText: 'The delete could not be prepared: Student not found' }),
  ).toBeVisible();
  await expect(confirmBox(page)).toHaveCount(0);
});

test('the confirmation with its counts, at 1366 × 768 and 1024 × 650', async ({ page }) => {
  await openPage(page, srv, 'academic.html');
  await CASES[0].open(page);
  const box = confirmBox(page);
  await expect(box.locator('.confirm-detail')).toHaveText(CASES[0].text);
  for (const [w, h] of [
    [1366, 768],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    // The whole question, its counts and both buttons are on screen.
    const shown = await box.boundingBox();
    expect(shown.y).toBeGreaterThanOrEqual(0);
    expect(shown.y + shown.height).toBeLessThanOrEqual(h);
    await page.screenshot({ path: test.info().outputPath(`sorvint-delete-confirmation-${w}.png`) });
  }
});

// Every record of every store, for comparing the school before a delete and after its undo.
async function everything() {
  const out = {};
  for (const store of ALL_STORES) out[store] = await srv.invoke('dbGetAll', store);
  return out;
}

async function deleteClass10(page) {
  await openPage(page, srv, 'academic.html');
  // The page's clock moves only when told: the toast stays until the test has pressed its button.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  await CASES[0].open(page);
  await confirmBox(page).getByRole('button', { name: 'Delete' }).click();
  const deleted = toast(page, 'Class "Class 10" aur sab linked data delete ho gaya', 'success');
  await expect(deleted).toBeVisible();
  await expect(page.locator('#classList .row-name')).toHaveText(['Class 9']);
  return deleted;
}

test('a class deleted with its students comes back whole from the toast\'s "↩ Undo"', async ({ page }) => {
  const before = await everything();
  const deleted = await deleteClass10(page);
  expect((await srv.invoke('dbGetAll', 'students')).map((s) => s.name)).toEqual(['Arjun']);
  await page.screenshot({ path: test.info().outputPath('sorvint-delete-toast-undo.png') });

  await deleted.getByRole('button', { name: '↩ Undo' }).click();
  await expect(toast(page, 'Undone: ', 'success')).toBeVisible();
  await expect(deleted).toHaveClass(/leaving/);
  // The lists are read again: the class, its subjects and its activity are back on the page.
  await expect(page.locator('#classList .row-name')).toHaveText(['Class 10', 'Class 9']);
  await page.getByRole('tab', { name: '📖 Subject Master' }).click();
  await expect(acadRow(page, 'subjList', 'Maths')).toHaveCount(1);
  expect(await everything()).toEqual(before);
});

for (const c of CASES) {
  test(`deleting ${c.what} and pressing its toast's "↩ Undo" puts every record back`, async ({ page }) => {
    const before = await everything();
    await openPage(page, srv, c.page);
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60000);
    await c.open(page);
    await confirmBox(page).getByRole('button', { name: 'Delete' }).click();
    const offered = page.locator('.toast.toast-success', { has: page.locator('button.toast-action') });
    await expect(offered).toHaveCount(1);
    expect(await everything()).not.toEqual(before);
    await offered.getByRole('button', { name: '↩ Undo' }).click();
    await expect(toast(page, 'Undone: ', 'success')).toBeVisible();
    expect(await everything()).toEqual(before);
  });
}

test('a full reset undone from its toast: the page stays and every record is back', async ({ page }) => {
  const before = await everything();
  await openPage(page, srv, 'backup-data.html');
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  await page.click('#resetBtn');
  await page.click('.confirm-delete');
  await page.click('.confirm-delete');
  const done = toast(page, 'All the data has been deleted.', 'success');
  await done.getByRole('button', { name: '↩ Undo' }).click();
  await expect(toast(page, 'Undone: Full reset', 'success')).toBeVisible();
  expect(await everything()).toEqual(before);
  // The time of the toast passes: the page is not left, the reset having been undone.
  await page.clock.runFor(60000);
  await expect(page.locator('#resetBtn')).toBeEnabled();
  expect(page.url()).toContain('backup-data.html');
});

test('an undo that a later change stands in the way of is refused with its reason, nothing changes', async ({
  page,
}) => {
  const deleted = await deleteClass10(page);
  await srv.invoke('saveClassForm', { name: 'Class 11' });
  const after = await everything();
  await deleted.getByRole('button', { name: '↩ Undo' }).click();
  await expect(page.locator('.toast.toast-error')).toHaveCount(1);
  await expect(toast(page, 'Undone: ')).toHaveCount(0);
  expect(await everything()).toEqual(after);
});

test('the Backup page offers the undo of the newest change while nothing has changed since', async ({
  page,
}) => {
  const before = await everything();
  await srv.invoke('deleteStudentCascade', ids.asha);
  await openPage(page, srv, 'backup-data.html');
  const offer = page.locator('#lastAction');
  await expect(offer).toBeVisible();
  await expect(offer.locator('#lastActionWhat')).toHaveText('Student Asha Verma deleted');
  await expect(offer.locator('#lastActionWhen')).toHaveText(/^\(\d{2} \w{3} \d{4}, \d{2}:\d{2}\)$/);
  await page.screenshot({ path: test.info().outputPath('sorvint-backup-last-action.png') });

  await offer.getByRole('button', { name: '↩ Undo' }).click();
  const box = confirmBox(page);
  await expect(box).toContainText('Student Asha Verma deleted');
  await box.getByRole('button', { name: '↩ Undo' }).click();
  await expect(toast(page, 'Undone: Student Asha Verma deleted', 'success')).toBeVisible();
  await expect(offer).toBeHidden();
  expect(await everything()).toEqual(before);

  // A change made since: no offer.
  await srv.invoke('deleteStudentCascade', ids.ravi);
  await srv.invoke('saveClassForm', { name: 'Class 11' });
  // The page is ready once the summary and the offer have been read.
  await page.reload();
  await waitReady(page);
  await expect(offer).toBeHidden();
});
