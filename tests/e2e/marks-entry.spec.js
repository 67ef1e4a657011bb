// The Marks Entry page: examination marks, activity entries and working days of a class.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, clearStores, toast, confirmBox } = require('./pages');

const srv = useServer(test);
let ids;

// Class 5 (sections A, B): Maths with FA1 out of 10, three students, a grade and a marks activity.
test.beforeEach(async () => {
  await clearStores(srv);
  const cls = await srv.invoke('saveClass', { name: 'Class 5', sections: 'A, B' });
  const maths = await srv.invoke('saveSubject', {
    classId: cls,
    name: 'Maths',
    type: 'Main',
    mm_fa1: 10,
    mm_fa2: 20,
    mm_sa1: 70,
    mm_fa3: 10,
    mm_sa2: 100,
  });
  const students = [];
  for (const [name, rollNo, section] of [
    ['Asha <b>Rani</b>', '1', 'A'],
    ['Bharat', '2', 'B'],
    ['Chetan', '10', 'A'],
  ])
    students.push(await srv.invoke('saveStudent', { name, classId: cls, rollNo, section }));
  const art = await srv.invoke('saveOASubject', { classId: cls, name: 'Art', type: 'grade', order: 1 });
  const music = await srv.invoke('saveOASubject', {
    classId: cls,
    name: 'Music',
    type: 'marks',
    max: 50,
    order: 2,
  });
  ids = { cls, maths, students, art: 'act_' + art, music: 'act_' + music };
});

async function openClass(page, withSubject = true) {
  await openPage(page, srv, 'marks-entry.html');
  await page.selectOption('#classSelect', String(ids.cls));
  await expect(page.locator('#subjectSelect option')).toHaveCount(2);
  if (withSubject) {
    await page.selectOption('#subjectSelect', String(ids.maths));
    await expect(page.locator('#marksBody tr')).toHaveCount(3);
  }
}

const markField = (page, i) => page.locator('#marksBody tr').nth(i).locator('.mark-input');
const absentToggle = (page, i) => page.locator('#marksBody tr').nth(i).locator('.absent-toggle');
const stored = async () => {
  const marks = await srv.invoke('getMarksByClass', ids.cls);
  return Object.fromEntries(marks.map((m) => [m.studentId, m]));
};

test('examination: marks, an absentee, live figures and the save', async ({ page }) => {
  await openClass(page);
  await expect(page.locator('#marksBody .student-name').first()).toHaveText('Asha <b>Rani</b>');
  await expect(page.locator('#chipAvg')).toHaveText('—');
  await markField(page, 0).fill('7');
  await markField(page, 1).fill('8');
  await absentToggle(page, 2).click();
  await expect(absentToggle(page, 2)).toHaveText('AB');
  await expect(markField(page, 2)).toBeDisabled();
  await expect(page.locator('#chipAvg')).toHaveText('7.5');
  await expect(page.locator('#chipFilled')).toHaveText('3');
  await expect(page.locator('#chipAbsent')).toHaveText('1');
  await expect(page.locator('#examInfo')).toHaveText('2 marks entered · 1 absent · Ctrl+S to save');
  await expect(page.locator('#marksBody .row-status').first()).toHaveText('● Unsaved');

  await page.locator('#saveMarksBtn').click();
  await expect(toast(page, '3 The students marks have been saved!', 'success')).toBeVisible();
  const m = await stored();
  expect([m[ids.students[0]].fa1, m[ids.students[1]].fa1, m[ids.students[2]].fa1]).toEqual([7, 8, null]);
  expect(m[ids.students[2]].fa1_ab).toBe(true);
  await expect(page.locator('#marksBody .row-status')).toHaveText(['✓ Saved', '✓ Saved', '✓ Saved']);
  await expect(page.locator('.exam-pill[data-exam="fa1"] .exam-done')).toHaveCount(0); // one absentee
});

test('examination: an over-maximum or unreadable row stops the save there, named and outlined', async ({
  page,
}) => {
  await openClass(page);
  for (const [typed, message] of [
    ['10.5', "Bharat's marks exceeds maximum marks (10)!"],
    ['-1', "Bharat's marks cannot be less than 0!"],
    ['1e', "Bharat's marks cannot be read as a number!"],
  ]) {
    await markField(page, 0).fill('10');
    await markField(page, 1).pressSequentially(typed);
    await markField(page, 2).fill('4');
    await page.locator('#saveMarksBtn').click();
    await expect(toast(page, message, 'error')).toBeVisible();
    await expect(markField(page, 1)).toBeFocused();
    await expect(markField(page, 1)).toHaveClass(/over-max/);
    await expect(page.locator('#saveMarksBtn')).toHaveText('💾 Save All Marks');
    await expect(page.locator('#saveMarksBtn')).toBeEnabled();
    const m = await stored();
    expect(m[ids.students[0]].fa1).toBe(10);
    expect(m[ids.students[1]]).toBeUndefined();
    expect(m[ids.students[2]]).toBeUndefined();
    await markField(page, 1).fill('');
  }
});

test('examination: Cancel on the switch question keeps typed marks; OK switches', async ({ page }) => {
  await openClass(page);
  await markField(page, 0).fill('6');
  page.once('dialog', (d) => d.dismiss());
  await page.locator('.exam-pill[data-exam="fa2"]').click();
  await expect(markField(page, 0)).toHaveValue('6');
  await expect(page.locator('.exam-pill.active')).toHaveAttribute('data-exam', 'fa1');
  let question = '';
  page.once('dialog', (d) => {
    question = d.message();
    d.accept();
  });
  await page.locator('.exam-pill[data-exam="fa2"]').click();
  await expect(page.locator('.exam-pill.active')).toHaveAttribute('data-exam', 'fa2');
  expect(question).toBe('You have filled in marks that have not been saved. Do you want to switch the exam?');
  await expect(markField(page, 0)).toHaveValue('');
  await expect(page.locator('.marks-table .mm-badge')).toHaveText('MM: 20');
});

test('examination: Enter, Down and Up move between rows without changing numbers', async ({ page }) => {
  await openClass(page);
  await markField(page, 0).fill('5');
  await page.keyboard.press('Enter');
  await expect(markField(page, 1)).toBeFocused();
  await page.keyboard.type('6');
  await page.keyboard.press('ArrowUp');
  await expect(markField(page, 0)).toBeFocused();
  await page.keyboard.press('ArrowUp'); // first row: stays
  await expect(markField(page, 0)).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect(markField(page, 2)).toBeFocused();
  await page.keyboard.press('Enter'); // last row: stays
  await expect(markField(page, 2)).toBeFocused();
  await expect(markField(page, 0)).toHaveValue('5');
  await expect(markField(page, 1)).toHaveValue('6');
  await absentToggle(page, 2).click();
  await markField(page, 1).focus();
  await page.keyboard.press('ArrowDown'); // next to an absent row: stays
  await expect(markField(page, 1)).toBeFocused();
});

test('examination: a double Ctrl+S saves once; a store failure says so and gives the button back', async ({
  page,
}) => {
  await openClass(page);
  const saves = [];
  page.on('request', (r) => {
    if (r.url().includes('/api/invoke') && (r.postData() || '').includes('"saveExamMarks"')) saves.push(r);
  });
  // The first save is held until both presses are in, so the second one always meets it in flight.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/api/invoke', async (route) => {
    if ((route.request().postData() || '').includes('"saveExamMarks"')) await held;
    await route.continue();
  });
  await markField(page, 0).fill('9');
  await page.keyboard.press('Control+s');
  await page.keyboard.press('Control+s');
  await expect.poll(() => saves.length).toBe(1);
  release();
  await expect(toast(page, '3 The students marks have been saved!', 'success')).toHaveCount(1);
  await expect(page.locator('#saveMarksBtn')).toBeEnabled();
  expect(saves.length).toBe(1);
  await page.unroute('**/api/invoke');

  await page.route('**/api/invoke', async (route) => {
    if ((route.request().postData() || '').includes('"saveExamMarks"'))
      await route.fulfill({
        status: 500,
        contentType: 'application/json',
        body: JSON.stringify({ error: 'Record store error: disk I/O error' }),
      });
    else await route.continue();
  });
  await markField(page, 1).fill('3');
  await page.locator('#saveMarksBtn').click();
  await expect(
    toast(page, 'Marks could not be saved: Record store error: disk I/O error', 'error'),
  ).toBeVisible();
  await expect(page.locator('#saveMarksBtn')).toHaveText('💾 Save All Marks');
  await expect(page.locator('#saveMarksBtn')).toBeEnabled();
  await expect(markField(page, 1)).toHaveValue('3');
});

test('examination: the section on view is shown, saved and cleared alone', async ({ page }) => {
  await srv.invoke('saveMark', {
    studentId: ids.students[1],
    subjectId: ids.maths,
    classId: ids.cls,
    fa1: 4,
    fa1_ab: false,
  });
  await openClass(page);
  await expect(page.locator('#sectionSelect option')).toHaveText(['All Sections', 'Section A', 'Section B']);
  await page.selectOption('#sectionSelect', 'A');
  await expect(page.locator('#marksBody tr')).toHaveCount(2);
  await markField(page, 0).fill('8');
  await markField(page, 1).fill('9');
  await page.keyboard.press('Control+s');
  await expect(toast(page, '2 The students marks have been saved!')).toBeVisible();
  await expect(page.locator('.exam-pill[data-exam="fa1"] .exam-done')).toHaveCount(1);
  await page.locator('#clearExamBtn').click();
  await expect(confirmBox(page)).toContainText('FA1 Do you want to clear all the marks?');
  await confirmBox(page).getByRole('button', { name: 'Delete' }).click();
  await expect(toast(page, 'Marks cleared!')).toBeVisible();
  const m = await stored();
  expect([m[ids.students[0]].fa1, m[ids.students[2]].fa1, m[ids.students[1]].fa1]).toEqual([null, null, 4]);
});

test('other activities: grades and marks, wrapping arrows, the save', async ({ page }) => {
  await openClass(page, false);
  await page.getByRole('tab', { name: '🎯 Other Activities' }).click();
  const cell = (r, key) => page.locator('#oaRows tr').nth(r).locator(`[data-key="${key}"]`);
  await expect(page.locator('#oaRows tr')).toHaveCount(3);
  await cell(0, ids.art).selectOption('A+');
  await cell(0, ids.music).fill('40');
  await page.keyboard.press('ArrowRight'); // last column: on to the first
  await expect(cell(0, ids.art)).toBeFocused();
  await cell(2, ids.music).focus();
  await page.keyboard.press('Enter'); // last row: on to the first
  await expect(cell(0, ids.music)).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(cell(2, ids.music)).toBeFocused();
  await expect(cell(0, ids.music)).toHaveValue('40');
  await expect(page.locator('#oaInfo')).toHaveText('2 entries filled · Ctrl+S to save');
  await page.keyboard.press('Control+s');
  await expect(
    toast(page, '1 Students marks for other activities have been saved!', 'success'),
  ).toBeVisible();
  const recs = await srv.invoke('getOtherActivitiesByClass', ids.cls);
  expect(recs).toHaveLength(1);
  expect(recs[0][ids.art]).toBe('A+');
  expect(recs[0][ids.music]).toBe(40);
  await expect(page.locator('#oaRows .row-status')).toHaveText(['✓ Saved', 'Not saved', 'Not saved']);

  await cell(1, ids.music).fill('55');
  await page.locator('#saveOABtn').click();
  await expect(toast(page, "Bharat's marks in Music exceeds maximum (50)!", 'error')).toBeVisible();
  await expect(cell(1, ids.music)).toBeFocused();
});

test('other activities: a stored value its cell cannot show is kept until changed', async ({ page }) => {
  await srv.invoke('saveOtherActivity', {
    studentId: ids.students[0],
    classId: ids.cls,
    [ids.art]: 'B',
    [ids.music]: 'A',
  });
  await openClass(page, false);
  await page.getByRole('tab', { name: '🎯 Other Activities' }).click();
  await page.locator('#saveOABtn').click();
  await expect(toast(page, 'Students marks for other activities have been saved!')).toBeVisible();
  const [rec] = await srv.invoke('getOtherActivitiesByClass', ids.cls);
  expect(rec[ids.music]).toBe('A');
  expect(rec[ids.art]).toBe('B');
});

test('working days: the class-level card and one row per student', async ({ page }) => {
  await openClass(page, false);
  await page.getByRole('tab', { name: '📅 Working Days' }).click();
  await expect(page.locator('#wdClassStatus')).toHaveText('Not saved');
  await page.fill('#wdTotal', '220');
  await expect(page.locator('#wdClassStatus')).toHaveText('● Unsaved');
  await page.fill('#wdPromoted', 'Class 6');
  await page.fill('#wdClassDate', '2026-03-31');
  const present = (i) => page.locator('#wdRows tr').nth(i).locator('.wd-present');
  await present(0).fill('210');
  await page.keyboard.press('Enter');
  await expect(present(1)).toBeFocused();
  await page.keyboard.type('200');
  await expect(page.locator('#wdInfo')).toHaveText('2 entries filled · Ctrl+S to save');
  await page.locator('#saveWDBtn').click();
  await expect(toast(page, 'Working days data has been saved!', 'success')).toBeVisible();
  const all = await srv.invoke('getWorkingDaysByClass', ids.cls);
  expect(all).toHaveLength(4);
  const level = all.find((w) => w.studentId === null);
  expect([level.totalWorkingDays, level.promotedTo, level.resultDate]).toEqual([
    220,
    'Class 6',
    '2026-03-31',
  ]);
  expect(all.find((w) => w.studentId === ids.students[0]).totalPresent).toBe(210);
  expect(all.find((w) => w.studentId === ids.students[2]).totalPresent).toBe(null);
  await expect(page.locator('#wdRows .row-status')).toHaveText(['✓ Saved', '✓ Saved', '✓ Saved']);

  // More days present than working days is refused at that row, and nothing of it is written.
  await present(0).fill('230');
  await page.locator('#saveWDBtn').click();
  await expect(toast(page, 'cannot be more than the Total Working Days (220)!', 'error')).toBeVisible();
  await expect(present(0)).toBeFocused();
  const again = await srv.invoke('getWorkingDaysByClass', ids.cls);
  expect(again.find((w) => w.studentId === ids.students[0]).totalPresent).toBe(210);
});

test('waiting states, a class without subjects and Clear', async ({ page }) => {
  const empty = await srv.invoke('saveClass', { name: 'Class 1' });
  await openPage(page, srv, 'marks-entry.html');
  await expect(page.locator('#examBody')).toContainText('Select class and subject');
  await page.selectOption('#classSelect', String(empty));
  await expect(page.locator('#examBody')).toContainText('There is no subject in this class');
  await expect(page.locator('#examBody a')).toHaveAttribute('href', 'academic.html');
  await expect(page.locator('#sectionSelect')).toBeDisabled();
  await page.locator('#clearBtn').click();
  await expect(page.locator('#subjectSelect')).toBeDisabled();
  await page.getByRole('tab', { name: '📅 Working Days' }).click();
  await expect(page.locator('#wdBody')).toContainText(
    'After selecting the class, the working days form will be shown.',
  );
});
