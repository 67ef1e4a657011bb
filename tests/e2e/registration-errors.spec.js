// A refused registration leads the clerk to the fields: every refused field at once, outlined with
// its message beside it, the first scrolled into view and focused. Enter moves to the next field;
// Ctrl+S and the Save button save, once.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, toast } = require('./pages');

const srv = useServer(test);

const PHONE_RULE = 'must be a 10-digit mobile number or a landline number with its STD code';
let classId;

test.beforeAll(async () => {
  classId = await srv.invoke('saveClass', { name: 'Class 6' });
});

async function openForm(page) {
  await openPage(page, srv, 'registration.html');
}

function studentsOfClass() {
  return srv.invoke('getStudentsByClass', classId);
}

// The refused fields on screen: each outlined field's id (or its group's) with the message beside it.
function markedFields(page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('.field-error')).map((note) => {
      const box = note.previousElementSibling;
      return [box.id, box.classList.contains('field-invalid'), note.textContent];
    }),
  );
}

test('registration errors come all at once, each beside its field, the first focused in view', async ({
  page,
}) => {
  const before = (await studentsOfClass()).length;
  await page.setViewportSize({ width: 1366, height: 768 });
  await openForm(page);
  // Most of the form filled, five faults left in it; the clerk saves from the bottom of the page.
  await page.selectOption('#classId', String(classId));
  await expect(page.locator('#rollNo')).toHaveValue(/^\d+$/); // the suggested roll number
  await page.fill('#dob', '2014-02-11');
  await page.fill('#phone', 'abc');
  await page.fill('#email', 'parent-at-home');
  await page.fill('#address', 'Ward 4, Bundi');
  await page.fill('#fatherName', 'Suresh Kumar');
  await page.fill('#motherPhone', '12345');
  await page.locator('#submitBtn').scrollIntoViewIfNeeded();
  await page.click('#submitBtn');

  await expect(page.locator('.field-error')).toHaveCount(6);
  expect(await markedFields(page)).toEqual([
    ['name', true, 'Full Name is required'],
    ['genderGroup', true, 'Please select gender'],
    ['phone', true, 'Parent Phone ' + PHONE_RULE],
    ['email', true, 'Parent Email is not a valid e-mail address'],
    ['motherName', true, "Mother's Name is required"],
    ['motherPhone', true, "Mother's Phone " + PHONE_RULE],
  ]);
  await expect(page.locator('#phone')).toHaveAttribute('aria-invalid', 'true');
  await expect(page.locator('#phone')).toHaveAttribute('aria-describedby', 'error-phone');
  // The first refused field has the cursor and is on screen; the toast names every fault.
  await expect(page.locator('#name')).toBeFocused();
  await expect(page.locator('#name')).toBeInViewport();
  await expect(toast(page, 'Error: Full Name is required; Please select gender', 'error')).toBeVisible();
  await expect(page.locator('#submitBtn')).toBeEnabled();
  await page.screenshot({ path: test.info().outputPath('sorvint-registration-errors-1366.png') });
  await page.locator('#phone').scrollIntoViewIfNeeded();
  await page.screenshot({ path: test.info().outputPath('sorvint-registration-errors-phone-1366.png') });
  await page.setViewportSize({ width: 1024, height: 650 });
  await page.locator('#name').scrollIntoViewIfNeeded();
  await page.screenshot({ path: test.info().outputPath('sorvint-registration-errors-1024.png') });

  // A corrected field loses its mark at once; the others keep theirs until the next save.
  await page.fill('#name', 'Meena Kumari');
  await expect(page.locator('#name')).not.toHaveClass(/field-invalid/);
  await expect(page.locator('#error-name')).toHaveCount(0);
  await page.locator('label.radio-btn:has(input[name="gender"][value="Female"])').click();
  await expect(page.locator('#error-gender')).toHaveCount(0);
  await expect(page.locator('.field-error')).toHaveCount(4);

  // The next save marks only what is still wrong, and the first of it takes the cursor.
  await page.fill('#email', '');
  await page.fill('#motherName', 'Kamla Devi');
  await page.click('#submitBtn');
  await expect(page.locator('#phone')).toBeFocused();
  expect(await markedFields(page)).toEqual([
    ['phone', true, 'Parent Phone ' + PHONE_RULE],
    ['motherPhone', true, "Mother's Phone " + PHONE_RULE],
  ]);
  expect((await studentsOfClass()).length).toBe(before);

  await page.fill('#phone', '0747-2443322');
  await page.fill('#motherPhone', '');
  await page.click('#submitBtn');
  await expect(toast(page, 'Student registered successfully!')).toBeVisible();
  await expect(page.locator('.field-error')).toHaveCount(0);
  await page.waitForURL(/students\.html/);
  expect((await studentsOfClass()).map((s) => s.name)).toContain('Meena Kumari');
});

test('Enter in a registration field moves to the next field; Ctrl+S saves once', async ({ page }) => {
  const before = (await studentsOfClass()).length;
  await openForm(page);
  await page.fill('#name', 'Gopal Sharma');
  await page.selectOption('#classId', String(classId));
  await expect(page.locator('#rollNo')).toHaveValue(/^\d+$/);
  await page.locator('label.radio-btn:has(input[name="gender"][value="Male"])').click();
  for (const [field, value] of [
    ['dob', '2015-08-20'],
    ['phone', '9829012345'],
    ['address', 'Gandhi Chowk, Bundi'],
    ['fatherName', 'Ramesh Sharma'],
    ['motherName', 'Sunita Sharma'],
  ])
    await page.fill('#' + field, value);

  // Everything a save needs is there, yet Enter only moves on: the clerk's habit from paper forms.
  await page.focus('#name');
  await page.keyboard.press('Enter');
  await expect(page.locator('#classId')).toBeFocused();
  await page.focus('#section');
  await page.keyboard.type('B');
  await page.keyboard.press('Enter');
  await expect(page.locator('#rollNo')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.locator('#srNo')).toBeFocused();
  await page.keyboard.press('Enter');
  // The gender chips are one stop: the chosen chip.
  await expect(page.locator('input[name="gender"][value="Male"]')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.locator('#dob')).toBeFocused();
  await page.focus('#phone');
  await page.keyboard.press('Enter');
  await expect(page.locator('#email')).toBeFocused();
  await expect(page).toHaveURL(/registration\.html/);
  expect((await studentsOfClass()).length).toBe(before);

  // Ctrl+S saves, pressed twice as a hurried clerk does: one student.
  await page.keyboard.press('Control+s');
  await page.keyboard.press('Control+s');
  await expect(toast(page, 'Student registered successfully!')).toBeVisible();
  await expect(page.locator('#submitBtn')).toBeDisabled();
  await page.waitForURL(/students\.html/);
  const saved = (await studentsOfClass()).filter((s) => s.name === 'Gopal Sharma');
  expect(saved).toHaveLength(1);
  expect(saved[0]).toMatchObject({ section: 'B', gender: 'Male', phone: '9829012345' });
});
