// The Academic Master page: classes, subjects and activity subjects through their forms and lists.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { seedSchool } = require('./academic_seed');
const { openPage: open, waitReady, clearStores, toast, confirmBox, recordToasts } = require('./pages');

const srv = useServer(test);

const STORES = [
  'classes',
  'subjects',
  'oaSubjects',
  'students',
  'marks',
  'fees',
  'feePayments',
  'workingDays',
];
const MORE_STORES = ['otherActivities', 'studentTransport', 'transportPayments'];

async function resetSchool() {
  await clearStores(srv, STORES.concat(MORE_STORES));
}

async function openPage(page) {
  await open(page, srv, 'academic.html');
}

async function tab(page, name) {
  await page.getByRole('tab', { name }).click();
}

function row(page, list, name) {
  return page.locator(`#${list} .acad-row`).filter({ has: page.locator('.row-name', { hasText: name }) });
}

async function confirmDialog(page) {
  const dialog = confirmBox(page);
  await expect(dialog).toBeVisible();
  return dialog;
}

test.describe.configure({ mode: 'serial' });

test.beforeEach(resetSchool);

test.describe('Class Master', () => {
  test('adds, edits and lists classes in text order', async ({ page }) => {
    await openPage(page);
    await expect(page.locator('#classList')).toContainText('No classes added yet');
    await expect(page.locator('#classList')).toContainText('Add your first class from the left panel');

    await page.fill('#className', ' Class 8 ');
    await page.fill('#classCode', 'c8a ');
    await page.fill('#classSections', '  A, B,,C  ');
    await page.click('#classSaveBtn');
    await expect(toast(page, 'Class added!')).toBeVisible();
    await expect(page.locator('#className')).toHaveValue('');
    await expect(page.locator('#classCount')).toHaveText('1 class');
    await expect(row(page, 'classList', 'Class 8').locator('.row-sub')).toHaveText(
      'Code: C8A · 0 subjects · Sections: A, B,,C',
    );
    const [stored] = await srv.invoke('getAllClasses');
    expect(stored).toEqual({ name: 'Class 8', code: 'C8A', sections: 'A, B,,C', id: stored.id });

    for (const name of ['Class 2', 'KG', 'Class 10']) {
      await page.fill('#className', name);
      await page.press('#className', 'Enter'); // Enter saves like the button
      await expect(page.locator('#classList .acad-row .row-name', { hasText: name })).toBeVisible();
      // The save has ended (the lists read again) once its button is back.
      await expect(page.locator('#classSaveBtn')).toBeEnabled();
    }
    await expect(page.locator('#classCount')).toHaveText('4 classes');
    const order = ['Class 10', 'Class 2', 'Class 8', 'KG'];
    await expect(page.locator('#classList .row-name')).toHaveText(order);
    await expect(page.locator('#subjClass option')).toHaveText(['— Select Class —'].concat(order));
    await expect(page.locator('#oaFilter option')).toHaveText(['All Classes'].concat(order));

    // Editing keeps the id and replaces the record with exactly the form's fields.
    await srv.invoke('saveClass', { ...stored, note: 'added elsewhere' });
    await page.reload();
    await waitReady(page);
    await row(page, 'classList', 'Class 8').getByRole('button', { name: 'Edit class Class 8' }).click();
    await expect(page.locator('#classFormTitle')).toHaveText('Edit Class');
    await expect(page.locator('#classSaveBtn')).toHaveText('💾 Update Class');
    await expect(page.locator('#classCancelBtn')).toBeVisible();
    await expect(page.locator('#className')).toBeFocused();
    await expect(page.locator('#classCode')).toHaveValue('C8A');
    await page.fill('#className', 'Class VIII');
    await page.fill('#classSections', '');
    await page.click('#classSaveBtn');
    await expect(toast(page, 'Class updated!')).toBeVisible();
    await expect(page.locator('#classFormTitle')).toHaveText('Add New Class');
    await expect(page.locator('#classSaveBtn')).toHaveText('💾 Save Class');
    await expect(page.locator('#classCancelBtn')).toBeHidden();
    expect(await srv.invoke('getClass', stored.id)).toEqual({
      name: 'Class VIII',
      code: 'C8A',
      sections: '',
      id: stored.id,
    });

    // Cancel leaves the stored class alone.
    await row(page, 'classList', 'KG').getByRole('button', { name: 'Edit class KG' }).click();
    await page.fill('#className', 'Something else');
    await page.click('#classCancelBtn');
    await expect(page.locator('#className')).toHaveValue('');
    await expect(page.locator('#classList .row-name', { hasText: 'KG' })).toBeVisible();
  });

  test('deleting a class asks first and takes everything linked to it', async ({ page }) => {
    const keep = await srv.invoke('saveClassForm', { name: 'Class 1' });
    const gone = await srv.invoke('saveClassForm', { name: 'Class 2', code: 'CL2' });
    for (const cls of [keep, gone]) {
      const subj = await srv.invoke('saveSubjectForm', { classId: cls, name: 'Maths', type: 'Main' });
      await srv.invoke('saveOASubjectForm', { classId: cls, name: 'Art' });
      const student = await srv.invoke('saveStudent', { name: 'Ravi', classId: cls, rollNo: '1' });
      await srv.invoke('saveMark', { studentId: student, classId: cls, subjectId: subj, fa1: 8 });
      await srv.invoke('saveFee', { classId: cls, tuition: 500 });
      await srv.invoke('savePayment', { studentId: student, receiptNo: 'RCP-000' + cls });
      await srv.invoke('saveWorkingDay', { studentId: student, classId: cls, days: 200 });
      await srv.invoke('saveOtherActivity', { studentId: student, classId: cls });
      await srv.invoke('saveStudentTransportRecord', { studentId: student, routeId: 1 });
      await srv.invoke('saveTransportPayment', { studentId: student, month: 'April' });
    }
    await openPage(page);
    await expect(row(page, 'classList', 'Class 2').locator('.row-sub')).toHaveText('Code: CL2 · 1 subject');

    await row(page, 'classList', 'Class 2').getByRole('button', { name: 'Delete class Class 2' }).click();
    let dialog = await confirmDialog(page);
    await expect(dialog).toContainText('Delete class Class 2?');
    await expect(dialog.locator('b')).toHaveText('Class 2');
    await expect(dialog.locator('small')).toHaveText(
      '⚠️ Is class ke saare students, subjects, marks, fees aur transport records bhi delete ho jaayenge. Yeh action undo nahi hogi!',
    );
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(dialog).toBeHidden();
    expect(await srv.invoke('getAllClasses')).toHaveLength(2);

    await row(page, 'classList', 'Class 2').getByRole('button', { name: 'Delete class Class 2' }).click();
    dialog = await confirmDialog(page);
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, 'Class "Class 2" aur sab linked data delete ho gaya')).toBeVisible();
    await expect(page.locator('#classList .row-name')).toHaveText(['Class 1']);
    await expect(page.locator('#subjClass option')).toHaveText(['— Select Class —', 'Class 1']);

    for (const store of STORES.concat(MORE_STORES)) {
      const left = await srv.invoke('dbGetAll', store);
      expect(left, store).toHaveLength(1);
      if (store === 'classes') expect(left[0].id).toBe(keep);
      else if ('classId' in left[0]) expect(left[0].classId, store).toBe(keep);
    }
  });
});

test.describe('Subject Master', () => {
  test('adds subjects with default maxima, keeps the class, edits and deletes with marks', async ({
    page,
  }) => {
    const c5 = await srv.invoke('saveClassForm', { name: 'Class 5' });
    const c6 = await srv.invoke('saveClassForm', { name: 'Class 6' });
    await openPage(page);
    await tab(page, '📖 Subject Master');
    await expect(page.locator('#subjList')).toContainText('No subjects found');
    await expect(page.locator('#subjList')).toContainText('Add subjects from the left panel.');

    // Toasts are read from a record of all shown: here they leave as soon as they are shown, as
    // when a loaded machine takes three seconds between two saves.
    const toastsShown = await recordToasts(page);
    await page.evaluate(() => {
      const show = window.showToast;
      window.showToast = (message, type) => show(message, type, 1);
    });
    await page.selectOption('#subjClass', { label: 'Class 5' });
    await page.fill('#subjName', ' Mathematics ');
    await page.fill('#subjCode', 'math');
    for (const [field, value] of [
      ['mm_fa1', ''],
      ['mm_fa2', '0'],
      ['mm_sa1', '-5'],
      ['mm_fa3', '20'],
      ['mm_sa2', ''],
    ])
      await page.fill('#' + field, value);
    await page.click('#subjSaveBtn');
    await expect.poll(toastsShown).toEqual(['Subject added!']);
    // Ready for the next subject of the same class.
    await expect(page.locator('#subjClass')).toHaveValue(String(c5));
    await expect(page.locator('#subjName')).toHaveValue('');
    await expect(page.locator('#subjName')).toBeFocused();
    for (const [field, value] of [
      ['mm_fa1', '10'],
      ['mm_fa2', '10'],
      ['mm_sa1', '70'],
      ['mm_fa3', '10'],
      ['mm_sa2', '100'],
    ])
      await expect(page.locator('#' + field)).toHaveValue(value);
    let [maths] = await srv.invoke('getAllSubjects');
    expect(maths).toEqual({
      classId: c5,
      name: 'Mathematics',
      code: 'MATH',
      type: 'Main',
      mm_fa1: 10,
      mm_fa2: 10,
      mm_sa1: 70,
      mm_fa3: 20,
      mm_sa2: 100,
      id: maths.id,
    });

    // Each save says so, whether or not the first toast is still up when the second comes.
    await page.fill('#subjName', 'Drawing');
    await page.locator('label.radio-btn', { hasText: 'Optional' }).click();
    await expect(page.locator('label.radio-btn', { hasText: 'Optional' })).toHaveClass(/checked/);
    await page.click('#subjSaveBtn');
    await expect.poll(toastsShown).toEqual(['Subject added!', 'Subject added!']);
    await expect(page.locator('input[name="subjType"]:checked')).toHaveValue('Main');
    await page.fill('#subjName', 'English');
    await page.click('#subjSaveBtn');
    await expect(page.locator('#subjList .row-name')).toHaveText(['English', 'Mathematics', 'Drawing']);
    await expect(page.locator('#subjList .group-band')).toHaveText(['Class 5']);
    await expect(page.locator('#subjCount')).toHaveText('3');
    await expect(row(page, 'subjList', 'Mathematics').locator('.mm-pill')).toHaveText([
      'FA1:10',
      'FA2:10',
      'SA1:70',
      'FA3:20',
      'SA2:100',
    ]);
    await expect(row(page, 'subjList', 'Drawing').locator('.type-badge')).toHaveText('Optional');
    await expect(row(page, 'subjList', 'Mathematics').locator('.row-code')).toHaveText('MATH');
    await tab(page, '🏫 Class Master');
    await expect(row(page, 'classList', 'Class 5').locator('.row-sub')).toHaveText('3 subjects');
    await tab(page, '📖 Subject Master');

    // The filter shows one class; a class without subjects says so.
    await page.selectOption('#subjFilter', { label: 'Class 6' });
    await expect(page.locator('#subjList')).toContainText('This class has no subjects yet.');
    await expect(page.locator('#subjCount')).toHaveText('0');
    await page.selectOption('#subjFilter', { label: 'Class 5' });
    await expect(page.locator('#subjCount')).toHaveText('3');

    // Edit: the form shows the stored subject; the save replaces it.
    await row(page, 'subjList', 'Mathematics')
      .getByRole('button', { name: 'Edit subject Mathematics' })
      .click();
    await expect(page.locator('#subjFormTitle')).toHaveText('Edit Subject');
    await expect(page.locator('#subjSaveBtn')).toHaveText('💾 Update Subject');
    await expect(page.locator('#subjCancelBtn')).toBeVisible();
    await expect(page.locator('#mm_fa3')).toHaveValue('20');
    await page.fill('#mm_sa2', '80');
    await page.click('#subjSaveBtn');
    await expect(toast(page, 'Subject updated!')).toBeVisible();
    await expect(page.locator('#subjFormTitle')).toHaveText('Add Subject');
    maths = await srv.invoke('dbGet', 'subjects', maths.id);
    expect(maths.mm_sa2).toBe(80);
    expect(maths.mm_fa3).toBe(20);

    // With marks entered, the subject may not move to another class.
    await srv.invoke('saveMark', { studentId: 1, classId: c5, subjectId: maths.id, fa1: 9 });
    await srv.invoke('saveMark', { studentId: 1, classId: c5, subjectId: maths.id + 1, fa1: 7 });
    await row(page, 'subjList', 'Mathematics')
      .getByRole('button', { name: 'Edit subject Mathematics' })
      .click();
    await page.selectOption('#subjClass', { label: 'Class 6' });
    await page.click('#subjSaveBtn');
    await expect(toast(page, 'cannot be moved to another class')).toContainText(
      'Marks are already entered for this subject in "Class 5"',
    );
    await expect(page.locator('#subjClass')).toHaveValue(String(c6));
    await expect(page.locator('#subjFormTitle')).toHaveText('Edit Subject');
    await expect(page.locator('#subjSaveBtn')).toBeEnabled();
    expect((await srv.invoke('dbGet', 'subjects', maths.id)).classId).toBe(c5);
    await page.click('#subjCancelBtn');

    // Deleting takes its marks and only those.
    await row(page, 'subjList', 'Mathematics')
      .getByRole('button', { name: 'Delete subject Mathematics' })
      .click();
    const dialog = await confirmDialog(page);
    await expect(dialog).toContainText('Delete subject Mathematics?');
    await expect(dialog.locator('small')).toHaveText(
      '⚠️ Is subject ke saare stored marks bhi delete ho jaayenge.',
    );
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, 'Subject "Mathematics" aur uske marks delete ho gaye')).toBeVisible();
    await expect(page.locator('#subjList .row-name')).toHaveText(['English', 'Drawing']);
    const marks = await srv.invoke('dbGetAll', 'marks');
    expect(marks.map((m) => m.subjectId)).toEqual([maths.id + 1]);
  });
});

test.describe('Other Activities', () => {
  test('adds grade and marks activities, prefills the order, edits and deletes', async ({ page }) => {
    const c3 = await srv.invoke('saveClassForm', { name: 'Class 3' });
    for (const [name, order] of [
      ['Music', 2],
      ['Art Education', 1],
      ['Yoga', ''],
    ])
      await srv.invoke('saveOASubjectForm', { classId: c3, name, order });
    await openPage(page);
    await tab(page, '🎯 Other Activities');
    await expect(page.locator('#oaList .row-name')).toHaveText(['Art Education', 'Music', 'Yoga']);
    await expect(page.locator('#oaList .order-badge')).toHaveText(['1', '2', '99']);
    await expect(page.locator('#oaCount')).toHaveText('3 activities');

    // Choosing the class prefills the next display order.
    await page.selectOption('#oaClass', { label: 'Class 3' });
    await expect(page.locator('#oaOrder')).toHaveValue('4');
    await page.fill('#oaName', 'Work & Experience');
    await expect(page.locator('#oaMaxGroup')).toBeHidden();
    await page.locator('label.radio-btn', { hasText: 'Marks (Numbers)' }).click();
    await expect(page.locator('#oaMaxGroup')).toBeVisible();
    await page.click('#oaSaveBtn');
    await expect(toast(page, 'Insert Max marks')).toBeVisible();
    await page.fill('#oaMax', '-50');
    await page.click('#oaSaveBtn');
    await expect(toast(page, 'Insert Max marks')).toHaveCount(2);
    await expect(page.locator('#oaName')).toHaveValue('Work & Experience');
    await expect(page.locator('#oaSaveBtn')).toHaveText('💾 Save Activity');
    await expect(page.locator('#oaSaveBtn')).toBeEnabled();
    await page.fill('#oaMax', '100');
    await page.click('#oaSaveBtn');
    await expect(toast(page, '"Work & Experience" added!')).toBeVisible();
    await expect(page.locator('#oaMaxGroup')).toBeHidden();
    // The class stays for the next activity, with that class's next display order.
    await expect(page.locator('#oaClass option:checked')).toHaveText('Class 3');
    await expect(page.locator('#oaOrder')).toHaveValue('5');
    await expect(page.locator('input[name="oaType"]:checked')).toHaveValue('grade');
    await expect(row(page, 'oaList', 'Work & Experience').locator('.pill')).toHaveText('Marks / 100');
    await expect(page.locator('#oaList .row-name')).toHaveText([
      'Art Education',
      'Music',
      'Work & Experience',
      'Yoga',
    ]);

    // A maximum typed before switching back to grade is not stored.
    await page.selectOption('#oaClass', { label: 'Class 3' });
    await page.fill('#oaName', 'Dance');
    await page.locator('label.radio-btn', { hasText: 'Marks (Numbers)' }).click();
    await page.fill('#oaMax', '40');
    await page.locator('label.radio-btn', { hasText: 'Grade' }).click();
    await page.click('#oaSaveBtn');
    await expect(toast(page, '"Dance" added!')).toBeVisible();
    const dance = (await srv.invoke('getAllOASubjects')).find((a) => a.name === 'Dance');
    expect(dance).toEqual({ classId: c3, name: 'Dance', type: 'grade', max: null, order: 5, id: dance.id });

    // Edit from another tab brings the activity form forward.
    await tab(page, '🏫 Class Master');
    await page.evaluate((id) => editOASubject(id), dance.id);
    await expect(page.locator('#tab-oa')).toBeVisible();
    await expect(page.locator('#oaFormTitle')).toHaveText('Edit Activity');
    await expect(page.locator('#oaSaveBtn')).toHaveText('💾 Update Activity');
    await expect(page.locator('#oaName')).toBeFocused();
    await expect(page.locator('#oaOrder')).toHaveValue('5');
    await page.locator('label.radio-btn', { hasText: 'Marks (Numbers)' }).click();
    await page.fill('#oaMax', '25');
    await page.click('#oaSaveBtn');
    await expect(toast(page, '"Dance" updated!')).toBeVisible();
    await expect(page.locator('#oaSaveBtn')).toHaveText('💾 Save Activity');
    expect(await srv.invoke('dbGet', 'oaSubjects', dance.id)).toEqual({ ...dance, type: 'marks', max: 25 });

    await row(page, 'oaList', 'Dance').getByRole('button', { name: 'Delete activity Dance' }).click();
    const dialog = await confirmDialog(page);
    await expect(dialog).toContainText('Delete activity Dance?');
    await expect(dialog.locator('small')).toHaveText(
      '⚠️ Stored marks of this activity can also be affected.',
    );
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, '"Dance" deleted')).toBeVisible();
    await expect(page.locator('#oaList .row-name')).toHaveText([
      'Art Education',
      'Music',
      'Work & Experience',
      'Yoga',
    ]);
  });
});

test.describe('the forms under failure', () => {
  test('validation refusals leave each form as typed', async ({ page }) => {
    await srv.invoke('saveClassForm', { name: 'Class 1' });
    await openPage(page);

    await page.fill('#className', '   ');
    await page.fill('#classCode', 'x1');
    await page.fill('#classSections', 'A, B');
    await page.click('#classSaveBtn');
    await expect(toast(page, 'Class name required')).toHaveClass(/toast-error/);
    await expect(page.locator('#classCode')).toHaveValue('x1');
    await expect(page.locator('#classSections')).toHaveValue('A, B');

    await tab(page, '📖 Subject Master');
    await page.fill('#subjName', 'Hindi');
    await page.fill('#mm_sa1', '60');
    await page.click('#subjSaveBtn');
    await expect(toast(page, 'Please select a class')).toBeVisible();
    await page.selectOption('#subjClass', { label: 'Class 1' });
    await page.fill('#subjName', '');
    await page.click('#subjSaveBtn');
    await expect(toast(page, 'Subject name required')).toBeVisible();
    await expect(page.locator('#mm_sa1')).toHaveValue('60');
    await expect(page.locator('#subjClass option:checked')).toHaveText('Class 1');

    await tab(page, '🎯 Other Activities');
    await page.fill('#oaName', 'Yoga');
    await page.click('#oaSaveBtn');
    await expect(toast(page, 'Select any class')).toBeVisible();
    await page.selectOption('#oaClass', { label: 'Class 1' });
    await page.fill('#oaName', ' ');
    await page.click('#oaSaveBtn');
    await expect(toast(page, 'Write Activity name')).toBeVisible();
    await expect(page.locator('#oaOrder')).toHaveValue('1');

    expect(await srv.invoke('getAllSubjects')).toEqual([]);
    expect(await srv.invoke('getAllOASubjects')).toEqual([]);
    expect(await srv.invoke('getAllClasses')).toHaveLength(1);
  });

  test('a store failure on save or delete shows an error and leaves the form usable', async ({ page }) => {
    const cls = await srv.invoke('saveClassForm', { name: 'Class 4' });
    await srv.invoke('saveSubjectForm', { classId: cls, name: 'EVS', type: 'Main' });
    await srv.invoke('saveOASubjectForm', { classId: cls, name: 'Games' });
    await openPage(page);
    const failing = new Set([
      'saveOASubjectForm',
      'deleteSubjectCascade',
      'deleteOASubject',
      'deleteClassCascade',
    ]);
    await page.route('**/api/invoke', async (route) => {
      const { command } = JSON.parse(route.request().postData());
      if (!failing.has(command)) return route.continue();
      return route.fulfill({
        status: 500,
        contentType: 'application/json',
        body: '{"error":"disk I/O error"}',
      });
    });

    await tab(page, '🎯 Other Activities');
    await page.selectOption('#oaClass', { label: 'Class 4' });
    await page.fill('#oaName', 'Chess');
    await page.click('#oaSaveBtn');
    await expect(toast(page, 'disk I/O error')).toHaveClass(/toast-error/);
    await expect(page.locator('#oaSaveBtn')).toBeEnabled();
    await expect(page.locator('#oaSaveBtn')).toHaveText('💾 Save Activity');
    await expect(page.locator('#oaName')).toHaveValue('Chess');

    await row(page, 'oaList', 'Games').getByRole('button', { name: 'Delete activity Games' }).click();
    await (await confirmDialog(page)).getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, 'Delete mein error aaya: disk I/O error')).toHaveCount(1);

    await tab(page, '📖 Subject Master');
    await row(page, 'subjList', 'EVS').getByRole('button', { name: 'Delete subject EVS' }).click();
    await (await confirmDialog(page)).getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, 'Delete mein error aaya: disk I/O error')).toHaveCount(2);
    await expect(page.locator('#subjList .row-name')).toHaveText(['EVS']);

    await tab(page, '🏫 Class Master');
    await row(page, 'classList', 'Class 4').getByRole('button', { name: 'Delete class Class 4' }).click();
    await (await confirmDialog(page)).getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, 'Delete mein error aaya: disk I/O error')).toHaveCount(3);
    await expect(page.locator('#classList .row-name')).toHaveText(['Class 4']);

    // Once the store answers again, the same form saves.
    failing.clear();
    await tab(page, '🎯 Other Activities');
    await page.click('#oaSaveBtn');
    await expect(toast(page, '"Chess" added!')).toBeVisible();
  });

  test('one click writes one record, however often the button is pressed', async ({ page }) => {
    await openPage(page);
    let release;
    const held = new Promise((resolve) => (release = resolve));
    let saves = 0;
    await page.route('**/api/invoke', async (route) => {
      const { command } = JSON.parse(route.request().postData());
      if (command === 'saveClassForm') {
        saves++;
        await held;
      }
      return route.continue();
    });
    await page.fill('#className', 'Class 9');
    await page.click('#classSaveBtn');
    await expect(page.locator('#classSaveBtn')).toBeDisabled();
    // A second press of any kind while the first save runs (Enter, a script, a stray event).
    await page.evaluate(() => {
      document.getElementById('classForm').requestSubmit();
      return saveClass_();
    });
    release();
    await expect(toast(page, 'Class added!')).toBeVisible();
    expect(saves).toBe(1);
    expect(await srv.invoke('getAllClasses')).toHaveLength(1);
  });
});

test('names holding markup show as text in lists, selectors, toasts and confirmations', async ({ page }) => {
  const name = '<img src=x onerror="window.__hit=1">Class <b>9</b>';
  await openPage(page);
  await page.fill('#className', name);
  await page.click('#classSaveBtn');
  await expect(page.locator('#classList .row-name')).toHaveText([name]);
  await expect(page.locator('#subjClass option').nth(1)).toHaveText(name);

  await tab(page, '📖 Subject Master');
  await page.selectOption('#subjClass', { label: name });
  await page.fill('#subjName', '<i>Maths</i>');
  await page.click('#subjSaveBtn');
  await expect(page.locator('#subjList .group-band')).toHaveText([name]);
  await expect(page.locator('#subjList .row-name')).toHaveText(['<i>Maths</i>']);

  await tab(page, '🎯 Other Activities');
  await page.selectOption('#oaClass', { label: name });
  await page.fill('#oaName', '<u>Art</u>');
  await page.click('#oaSaveBtn');
  await expect(toast(page, '"<u>Art</u>" added!')).toBeVisible();
  await row(page, 'oaList', '<u>Art</u>').getByRole('button', { name: 'Delete activity <u>Art</u>' }).click();
  await expect((await confirmDialog(page)).locator('b')).toHaveText('<u>Art</u>');
  await page.getByRole('button', { name: 'Cancel' }).click();

  await tab(page, '🏫 Class Master');
  await page.locator('#classList .acad-row').getByRole('button', { name: 'Delete class' }).click();
  const dialog = await confirmDialog(page);
  await expect(dialog.locator('b')).toHaveText(name);
  await dialog.getByRole('button', { name: 'Delete' }).click();
  await expect(toast(page, `Class "${name}" aur sab linked data delete ho gaya`)).toBeVisible();
  expect(await page.locator('img[src="x"], .toast u, .confirm-box i, #subjList i').count()).toBe(0);
  expect(await page.evaluate(() => window.__hit)).toBeUndefined();
});

test('a realistic school looks finished at 1280 × 800 and 1024 × 650', async ({ page }) => {
  await seedSchool(srv);
  for (const [width, height] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width, height });
    await openPage(page);
    await expect(page.locator('#classList .acad-row')).toHaveCount(13);
    for (const [name, key] of [
      ['🏫 Class Master', 'class'],
      ['📖 Subject Master', 'subject'],
      ['🎯 Other Activities', 'oa'],
    ]) {
      await tab(page, name);
      if (key === 'subject') await page.selectOption('#subjFilter', { label: 'Class 5' });
      const panel = page.locator('#tab-' + key);
      await expect(panel).toBeVisible();
      // Nothing spills sideways: the page does not scroll horizontally, every row stays in its card.
      const spill = await page.evaluate((k) => {
        const out = [];
        if (document.documentElement.scrollWidth > document.documentElement.clientWidth) out.push('page');
        document.querySelectorAll('#tab-' + k + ' .acad-list-card').forEach((card) => {
          const box = card.getBoundingClientRect();
          card.querySelectorAll('.acad-row > *, .card-header > *').forEach((e) => {
            const r = e.getBoundingClientRect();
            if (r.right > box.right + 0.5 || r.left < box.left - 0.5)
              out.push(e.className + ': ' + e.textContent);
          });
        });
        return out;
      }, key);
      expect(spill).toEqual([]);
      await page.screenshot({ path: test.info().outputPath(`academic-${key}-${width}x${height}.png`) });
    }
    // The form stays in view when the list is scrolled.
    await tab(page, '🏫 Class Master');
    await page.mouse.wheel(0, 600);
    await expect(page.locator('#classForm')).toBeInViewport();
  }
});
