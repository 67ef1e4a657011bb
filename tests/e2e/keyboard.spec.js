// Working without the mouse and never getting stuck: option chips and dialogs by keyboard, the
// unsaved-entries question, Save & New, the phone, Aadhar and birth-date checks, focus after saving
// in the academic forms, the school profile's ways out, toasts, and the page for an address that
// names no page.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, waitReady, toast, confirmBox } = require('./pages');

const srv = useServer(test);
test.use({ timezoneId: 'Asia/Kolkata' });

const REQUIRED = {
  name: 'Meena Kumari',
  rollNo: '4',
  dob: '2016-03-09',
  phone: '9829012345',
  address: '7, Gandhi Nagar, Jaipur',
  fatherName: 'Mohan Lal',
  motherName: 'Kamla Devi',
};

let classId;

test.beforeAll(async () => {
  classId = await srv.invoke('saveClass', { name: 'Class 3' });
});

// Presses Tab (Shift+Tab when back) until the focus is on the element, as a keyboard user would.
async function tabTo(page, selector, { back = false, max = 80 } = {}) {
  for (let i = 0; i < max; i++) {
    if (await page.locator(selector).evaluate((e) => e === document.activeElement)) return;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  throw new Error('Tab never reached ' + selector);
}

function focusedId(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

async function fillRequired(page, values = {}) {
  const v = { ...REQUIRED, ...values };
  await page.selectOption('#classId', String(classId));
  for (const f of ['name', 'rollNo', 'dob', 'phone', 'address', 'fatherName', 'motherName'])
    await page.fill('#' + f, v[f]);
}

async function studentsOfClass() {
  return srv.invoke('getStudentsByClass', classId);
}

test('a student is registered with the keyboard alone', async ({ page }) => {
  await openPage(page, srv, 'registration.html');
  await tabTo(page, '#name');
  await page.keyboard.type('Keys Only');
  await tabTo(page, '#classId');
  await page.keyboard.press('ArrowDown'); // the first class; its next roll number comes in
  await expect(page.locator('#classId')).toHaveValue(String(classId));
  await expect(page.locator('#rollNo')).toHaveValue(/^\d+$/);

  // The gender chips: Tab reaches the group, Space chooses, arrows move the choice.
  await tabTo(page, 'input[name="gender"][value="Male"]');
  const chip = (value) => page.locator(`label.radio-btn:has(input[name="gender"][value="${value}"])`);
  const male = chip('Male');
  await expect(male).toHaveClass(/focus-ring/);
  expect(await male.evaluate((e) => getComputedStyle(e).outlineStyle)).toBe('solid');
  await page.keyboard.press('Space');
  await expect(male).toHaveClass(/checked/);
  await page.keyboard.press('ArrowRight');
  const female = chip('Female');
  await expect(female).toHaveClass(/checked/);
  await expect(female).toHaveClass(/focus-ring/);
  await expect(male).not.toHaveClass(/checked/);
  await page.locator('#genderGroup').screenshot({ path: test.info().outputPath('sorvint-focused-chip.png') });

  await page.keyboard.press('Tab');
  expect(await focusedId(page)).toBe('dob');
  // The test browser's date field runs month/day/year (its own US English); the desktop program's
  // runs day/month/year, which the host test checks.
  await page.keyboard.type('03092016');
  await expect(page.locator('#dob')).toHaveValue('2016-03-09');
  for (const [field, text] of [
    ['#phone', '0141-2304567'],
    ['#address', '7, Gandhi Nagar'],
    ['#fatherName', 'Mohan Lal'],
    ['#motherName', 'Kamla Devi'],
  ]) {
    await tabTo(page, field);
    await page.keyboard.type(text);
  }
  // Special attention: the chosen "No" takes the focus; the arrow chooses "Yes" and shows the box.
  await tabTo(page, 'input[name="specialAttention"][value="No"]');
  await page.keyboard.press('ArrowRight');
  await expect(page.locator('#specialDetails')).toBeVisible();
  await page.keyboard.press('Tab');
  expect(await focusedId(page)).toBe('specialDetails');
  await page.keyboard.type('Needs a front seat');
  await tabTo(page, '#motherName', { back: true });
  await page.keyboard.press('Control+s'); // Enter in a field moves on; Ctrl+S saves
  await page.waitForURL(/students\.html/);

  const s = (await studentsOfClass()).find((x) => x.name === 'Keys Only');
  expect(s).toMatchObject({
    gender: 'Female',
    dob: '2016-03-09',
    phone: '0141-2304567',
    specialAttention: 'Yes',
    specialDetails: 'Needs a front seat',
  });
});

test('Esc closes each kind of dialog as Cancel, focus held inside and given back', async ({ page }) => {
  await openPage(page, srv, 'registration.html');
  await tabTo(page, '#name');
  await page.keyboard.type('Half Typed');

  // The confirmation (Reset of a filled form asks first).
  await tabTo(page, '#resetTopBtn', { back: true });
  await page.keyboard.press('Enter');
  await expect(confirmBox(page)).toBeVisible();
  expect(await page.evaluate(() => document.activeElement.className)).toBe('confirm-cancel');
  for (const key of ['Tab', 'Tab', 'Shift+Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    expect(await page.evaluate(() => !!document.activeElement.closest('.confirm-box'))).toBe(true);
  }
  await page.keyboard.press('Escape');
  await expect(confirmBox(page)).toHaveCount(0);
  expect(await focusedId(page)).toBe('resetTopBtn');
  await expect(page.locator('#name')).toHaveValue('Half Typed');

  // A dialog of the page's own markup.
  await tabTo(page, '#admissionFormBtn');
  await page.keyboard.press('Enter');
  const modal = page.locator('#admissionModal');
  await expect(modal).toBeVisible();
  const inside = () => page.evaluate(() => !!document.activeElement.closest('#admissionModal .modal'));
  expect(await inside()).toBe(true);
  for (let i = 0; i < 12; i++) {
    await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
    expect(await inside()).toBe(true);
  }
  await page.screenshot({ path: test.info().outputPath('sorvint-dialog-focus.png') });
  await page.keyboard.press('Escape');
  await expect(modal).toBeHidden();
  expect(await focusedId(page)).toBe('admissionFormBtn');

  // A confirmation over a dialog: Esc closes only the top one.
  await page.keyboard.press('Enter');
  await expect(modal).toBeVisible();
  const before = await page.evaluate(() => document.activeElement.outerHTML);
  await page.evaluate(() => showConfirm('Sure?', () => {}));
  await page.keyboard.press('Escape');
  await expect(confirmBox(page)).toHaveCount(0);
  await expect(modal).toBeVisible();
  expect(await page.evaluate(() => document.activeElement.outerHTML)).toBe(before);
  await page.keyboard.press('Escape');
  await expect(modal).toBeHidden();

  // With entries, Reset's "Delete" clears them; an untouched form resets without asking.
  await page.click('#resetBtn');
  await confirmBox(page).locator('.confirm-delete').click();
  await expect(page.locator('#name')).toHaveValue('');
  await page.click('#resetBtn');
  await expect(confirmBox(page)).toHaveCount(0);
});

// Presses inside the box, drags out and lets go over the dimmed area, as a clerk selecting text and
// overshooting would.
async function dragOut(page, inside) {
  const box = await inside.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(5, 5, { steps: 5 });
  await page.mouse.up();
}

test('a drag that ends on the dimmed area leaves each kind of dialog open', async ({ page }) => {
  await srv.invoke('saveStudent', { ...REQUIRED, name: 'Dragged Dialog', classId });
  await openPage(page, srv, 'students.html');
  await page
    .locator('#studentsBody tr', { hasText: 'Dragged Dialog' })
    .locator('button[data-action="view"]')
    .click();
  const particulars = page.locator('#detailModal');
  await dragOut(page, page.locator('#detailModal .detail-name'));
  await expect(particulars).toBeVisible();
  await page.mouse.click(5, 5);
  await expect(particulars).toBeHidden();

  await openPage(page, srv, 'registration.html');
  await page.click('#admissionFormBtn');
  const admission = page.locator('#admissionModal');
  await dragOut(page, page.locator('#admissionModal .modal'));
  await expect(admission).toBeVisible();
  await page.evaluate(() => showConfirm('Sure?', () => {}));
  await dragOut(page, confirmBox(page).locator('.confirm-message'));
  await expect(confirmBox(page)).toBeVisible();
  await page.mouse.click(5, 5);
  await expect(confirmBox(page)).toHaveCount(0);
  await expect(admission).toBeVisible();
  await page.mouse.click(5, 5);
  await expect(admission).toBeHidden();
});

test('bad phone, Aadhar and birth-date values are refused with their messages', async ({ page }) => {
  await openPage(page, srv, 'registration.html');
  const count = (await studentsOfClass()).length;
  const tomorrow = await page.evaluate(() => {
    const d = new Date();
    d.setDate(d.getDate() + 1);
    return (
      d.getFullYear() +
      '-' +
      String(d.getMonth() + 1).padStart(2, '0') +
      '-' +
      String(d.getDate()).padStart(2, '0')
    );
  });
  const phoneRule = 'must be a 10-digit mobile number or a landline number with its STD code';
  await fillRequired(page, { name: 'Checked Kid' });
  await page.locator('label.radio-btn:has(input[value="Male"])').click();
  for (const [field, value, message] of [
    ['phone', '2304567', 'Parent Phone ' + phoneRule],
    ['phone', '98290 1234', 'Parent Phone ' + phoneRule],
    ['fatherPhone', '12345', "Father's Phone " + phoneRule],
    ['motherPhone', '+91 0141 230456', "Mother's Phone " + phoneRule],
    ['aadhar', '1234 5678 901', 'Aadhar No. must be 12 digits'],
    ['dob', tomorrow, 'Date of Birth cannot be in the future'],
  ]) {
    const kept = await page.inputValue('#' + field);
    await page.fill('#' + field, value);
    await page.click('#submitBtn');
    await expect(toast(page, 'Error: ' + message, 'error').last()).toBeVisible();
    await expect(page.locator('#submitBtn')).toBeEnabled();
    await page.fill('#' + field, kept);
  }
  expect((await studentsOfClass()).length).toBe(count);

  // A landline with its STD code and a number after +91 are stored whole, as typed.
  await page.fill('#phone', '0141-2304567');
  await page.fill('#fatherPhone', '+91 98290 12345');
  await page.fill('#motherPhone', '09829012345');
  await page.fill('#aadhar', '1234 5678 9012');
  await page.click('#submitBtn');
  await page.waitForURL(/students\.html/);
  const s = (await studentsOfClass()).find((x) => x.name === 'Checked Kid');
  const whole = await srv.invoke('getStudent', s.id);
  expect(whole).toMatchObject({
    phone: '0141-2304567',
    fatherPhone: '+91 98290 12345',
    motherPhone: '09829012345',
    aadhar: '1234 5678 9012',
  });
});

test('Save & New saves, keeps the class and starts the next student, twice in a row', async ({ page }) => {
  await openPage(page, srv, 'registration.html');
  for (const name of ['First Of Two', 'Second Of Two']) {
    await fillRequired(page, { name, rollNo: '' });
    await page.selectOption('#classId', '');
    await page.selectOption('#classId', String(classId));
    await expect(page.locator('#rollNo')).toHaveValue(/^\d+$/);
    const roll = await page.locator('#rollNo').inputValue();
    await page.locator('label.radio-btn:has(input[value="Female"])').click();
    await page.fill('#section', 'B');
    await page.click('#saveNewBtn');
    await expect(toast(page, 'Student registered successfully!').last()).toBeVisible();
    // The next student's form: same class, the next roll number, everything else empty.
    await expect(page.locator('#rollNo')).toHaveValue(String(Number(roll) + 1));
    await expect(page).toHaveURL(/registration\.html/);
    await expect(page.locator('#classId')).toHaveValue(String(classId));
    for (const f of ['name', 'section', 'dob', 'phone', 'address', 'fatherName'])
      await expect(page.locator('#' + f)).toHaveValue('');
    await expect(page.locator('input[name="gender"]:checked')).toHaveCount(0);
    await expect(page.locator('#nationality')).toHaveValue('Indian');
    await expect(page.locator('#name')).toBeFocused();
    await expect(page.locator('#submitBtn')).toBeEnabled();
    await expect(page.locator('#saveNewBtn')).toBeEnabled();
    const stored = (await studentsOfClass()).find((x) => x.name === name);
    expect(stored).toMatchObject({ rollNo: roll, section: 'B', gender: 'Female' });
  }
  // Nothing typed since: leaving does not ask.
  await page.click('a.nav-link[href="students.html"]');
  await page.waitForURL(/students\.html/);
});

test('a page opens with nothing focused, its first field many Tabs away', async ({ page }) => {
  for (const [name, first] of [
    ['registration.html', '#name'],
    ['academic.html', '#className'],
    ['marks-entry.html', '#classSelect'],
    ['finance.html', '#feeClass'],
    ['transport.html', '#routeName'],
    ['result.html', '#classSelect'],
    ['promoted-to.html', '#fromClass'],
  ]) {
    await openPage(page, srv, name);
    await expect(page.locator(first), name).toBeFocused();
    // The sidebar's "Skip to the form" leads back there.
    await page.locator('.sidebar .nav-link').first().focus();
    await page.keyboard.press('Shift+Tab');
    await expect(page.locator('.skip-link')).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.locator(first), name).toBeFocused();
  }
});

test('leaving a form with unsaved entries asks first', async ({ page }) => {
  await openPage(page, srv, 'registration.html');
  await page.fill('#name', 'Not Yet Saved');
  await page.click('a.nav-link[href="students.html"]');
  await expect(confirmBox(page)).toContainText('not saved');
  await confirmBox(page).locator('.confirm-cancel').click();
  await expect(page).toHaveURL(/registration\.html/);
  await expect(page.locator('#name')).toHaveValue('Not Yet Saved');
  await page.click('text=← Back to Students');
  await confirmBox(page).locator('.confirm-delete').click();
  await page.waitForURL(/students\.html/);

  // Reloading or closing the page: the web view's own question; answered, the page goes.
  await openPage(page, srv, 'registration.html');
  await page.click('#address');
  await page.keyboard.type('Half an address');
  const asked = [];
  page.on('dialog', (d) => {
    asked.push(d.type());
    d.accept();
  });
  await page.reload();
  await waitReady(page);
  expect(asked).toEqual(['beforeunload']);
  await expect(page.locator('#address')).toHaveValue('');
});

test('Enter saves a class, subject or activity and the focus goes back to the form', async ({ page }) => {
  await openPage(page, srv, 'academic.html');
  await page.fill('#className', 'Class 9');
  await page.press('#classSections', 'Enter');
  await expect(toast(page, 'Class added!')).toBeVisible();
  await expect(page.locator('#className')).toBeFocused();

  await page.click('.tab-btn[data-tab="subject"]');
  await page.selectOption('#subjClass', { label: 'Class 9' });
  await page.fill('#subjName', 'Science');
  await page.fill('#mm_sa1', '201');
  await page.press('#subjName', 'Enter');
  await expect(toast(page, 'SA1 maximum marks cannot be more than 200', 'error')).toBeVisible();
  await page.fill('#mm_sa1', '200');
  await page.press('#subjName', 'Enter');
  await expect(toast(page, 'Subject added!')).toBeVisible();
  await expect(page.locator('#subjName')).toBeFocused();

  await page.click('.tab-btn[data-tab="oa"]');
  await page.selectOption('#oaClass', { label: 'Class 9' });
  await page.fill('#oaName', 'Music');
  await page.press('#oaName', 'Enter');
  await expect(toast(page, '"Music" added!')).toBeVisible();
  // The class stays for the next activity, as the subject form's does.
  await expect(page.locator('#oaName')).toBeFocused();
  await expect(page.locator('#oaClass option:checked')).toHaveText('Class 9');
});

test('the school profile has its ways out, in the same window', async ({ page }) => {
  await openPage(page, srv, 'school-setup.html');
  await expect(page.locator('#backToDashboard')).toBeHidden(); // no profile yet: saving is the way on
  await expect(page.locator('a[href="backup-data.html"]')).not.toHaveAttribute('target');
  await srv.invoke('saveSchoolSetup', { name: 'Keys School', address: 'Jaipur', contact1: '0141-2304567' });
  await openPage(page, srv, 'school-setup.html');
  await expect(page.locator('#contact1')).toHaveValue('0141-2304567');
  await page.click('#backToDashboard');
  await page.waitForURL(/index\.html/);
  await waitReady(page);
  await expect(page.locator('#topbarSchoolName')).toHaveText('Keys School');
});

test('toasts keep to a few and never catch the clicks meant for the page', async ({ page }) => {
  await openPage(page, srv, 'academic.html');
  await page.evaluate(() => {
    for (let i = 1; i <= 6; i++) showToast('Note ' + i, 'info', 60000);
  });
  const toasts = page.locator('#toastStack .toast');
  await expect(toasts).toHaveCount(4);
  await expect(toasts.first()).toContainText('Note 3');
  await expect(toasts.last()).toContainText('Note 6');
  const box = await toasts.last().boundingBox();
  const under = await page.evaluate(({ x, y }) => !!document.elementFromPoint(x, y).closest('.toast'), {
    x: box.x + box.width / 2,
    y: box.y + box.height / 2,
  });
  expect(under).toBe(false);
});

test("an address that names no page shows the program's own page, with the way back", async ({ page }) => {
  const res = await srv.open(page, 'reports/nowhere.html');
  expect(res.status()).toBe(404);
  await waitReady(page);
  await expect(page.locator('h1')).toHaveText('This page is not available');
  await expect(page.locator('#notFoundAddress')).toHaveText('/reports/nowhere.html');
  await expect(page.locator('.sidebar .nav-link')).toHaveCount(14);
  await expect(page.locator('#toDashboard')).toBeFocused();
  await page.screenshot({ path: test.info().outputPath('sorvint-not-found.png') });

  // Scripts and pictures that are missing stay a bare refusal.
  const script = await page.request.get(srv.base + '/js/nowhere.js');
  expect(script.status()).toBe(404);
  expect(await script.text()).toBe('Not found');

  await page.click('#toDashboard');
  await page.waitForURL(/\/index\.html/);
});
