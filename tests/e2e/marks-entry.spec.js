// The Marks Entry page: examination marks, activity entries and working days of a class.
const { test, expect } = require('@playwright/test');
const fs = require('fs');
const path = require('path');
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
  await expect(page.locator(`#subjectSelect option[value="${ids.maths}"]`)).toHaveCount(1);
  if (withSubject) {
    await page.selectOption('#subjectSelect', String(ids.maths));
    await expect(page.locator('#marksBody tr')).toHaveCount(3);
  }
}

const markField = (page, i) => page.locator('#marksBody tr').nth(i).locator('.mark-input');
const absentToggle = (page, i) => page.locator('#marksBody tr').nth(i).locator('.absent-toggle');
// Questions the browser itself raises (its confirm, or the one before unloading a page): the page
// must ask in its own dialog instead. Each is dismissed and kept.
function watchBrowserDialogs(page) {
  const seen = [];
  page.on('dialog', (d) => {
    seen.push(d.type() + ': ' + d.message());
    d.dismiss();
  });
  return seen;
}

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

// The live figures of the grid, against the cases the engine's reading of the same text is checked
// against (tests/unit/exams/test_marks_entry.cpp).
test('live figures read typed marks as the engine does: numbers, over the maximum, class average', async ({
  page,
}) => {
  const cases = JSON.parse(
    fs.readFileSync(path.join(__dirname, '..', 'cases', 'entry_figures.json'), 'utf8'),
  );
  await openPage(page, srv, 'marks-entry.html');
  const got = await page.evaluate((c) => {
    const f = window.EntryFigures;
    // An exact decimal {n, scale} as the engine writes it: "7.5", "-0.25", "100", "0".
    const text = (v) => {
      if (!v) return null;
      const digits = (v.n < 0n ? -v.n : v.n).toString().padStart(v.scale + 1, '0');
      const whole = digits.slice(0, digits.length - v.scale);
      const fraction = digits.slice(digits.length - v.scale).replace(/0+$/, '');
      return (v.n < 0n ? '-' : '') + whole + (fraction ? '.' + fraction : '');
    };
    return {
      numbers: c.numbers.map((x) => text(f.exactOf(x.text))),
      overMaximum: c.overMaximum.map((x) => f.overMax(x.mark, x.max)),
      classAverage: c.classAverage.map((x) => f.classAverage(x.marks)),
    };
  }, cases);
  for (const table of ['numbers', 'overMaximum', 'classAverage']) {
    expect(cases[table].length, table).toBeGreaterThan(10);
    expect(got[table], table).toEqual(cases[table].map((x) => x.out));
  }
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

test('examination: Stay on the switch question keeps typed marks; leaving switches', async ({ page }) => {
  const browserDialogs = watchBrowserDialogs(page);
  await openClass(page);
  await markField(page, 0).fill('6');
  await page.locator('.exam-pill[data-exam="fa2"]').click();
  await expect(confirmBox(page)).toContainText(
    'You have filled in marks that have not been saved. Do you want to switch the exam?',
  );
  await confirmBox(page).getByRole('button', { name: 'Stay' }).click();
  await expect(markField(page, 0)).toHaveValue('6');
  await expect(page.locator('.exam-pill.active')).toHaveAttribute('data-exam', 'fa1');
  await page.locator('.exam-pill[data-exam="fa2"]').click();
  await confirmBox(page).getByRole('button', { name: 'Leave without saving' }).click();
  await expect(page.locator('.exam-pill.active')).toHaveAttribute('data-exam', 'fa2');
  await expect(markField(page, 0)).toHaveValue('');
  await expect(page.locator('.marks-table .mm-badge')).toHaveText('MM: 20');
  expect(browserDialogs).toEqual([]);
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
  await confirmBox(page).getByRole('button', { name: '🗑 Clear' }).click();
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

// The page's own question before typed entries go: "Stay" (the default) or "Leave without saving".
function unsavedDialog(page) {
  return confirmBox(page);
}

test('typed marks are thrown away by a sidebar click without a question', async ({ page }) => {
  const browserDialogs = watchBrowserDialogs(page);
  await openClass(page);
  await markField(page, 0).fill('7');
  await markField(page, 1).fill('8');
  const box = unsavedDialog(page);
  for (const answer of ['Escape', 'Enter', 'Stay']) {
    await page.click('a.nav-link[href="index.html"]');
    await expect(box).toContainText(
      'You have filled in marks that have not been saved. Do you want to leave the page?',
    );
    await expect(box.getByRole('button')).toHaveText(['Stay', 'Leave without saving']);
    await expect(box.getByRole('button', { name: 'Stay' })).toBeFocused();
    if (answer === 'Stay') await box.getByRole('button', { name: 'Stay' }).click();
    else await page.keyboard.press(answer);
    await expect(box).toHaveCount(0);
    await expect(page).toHaveURL(/marks-entry\.html/);
    await expect(markField(page, 0)).toHaveValue('7');
  }
  for (const [w, h] of [
    [1366, 768],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.click('a.nav-link[href="students.html"]');
    await expect(box).toBeVisible();
    await page.screenshot({
      path: test.info().outputPath(`sorvint-marks-unsaved-${w}x${h}.png`),
      animations: 'disabled',
    });
    await page.keyboard.press('Escape');
  }
  await page.click('a.nav-link[href="students.html"]');
  await box.getByRole('button', { name: 'Leave without saving' }).click();
  await page.waitForURL(/students\.html/);
  expect(await stored()).toEqual({});
  expect(browserDialogs).toEqual([]);
});

test('typed entries are thrown away by another class, subject, section or exam without a question', async ({
  page,
}) => {
  const browserDialogs = watchBrowserDialogs(page);
  const other = await srv.invoke('saveClass', { name: 'Class 6' });
  const science = await srv.invoke('saveSubject', {
    classId: ids.cls,
    name: 'Science',
    type: 'Main',
    mm_fa1: 10,
  });
  const present = (i) => page.locator('#wdRows tr').nth(i).locator('.wd-present');
  const music = (i) => page.locator('#oaRows tr').nth(i).locator(`[data-key="${ids.music}"]`);
  const select = (id, value) => () => page.selectOption(id, value);
  const tabs = {
    examination: '📝 Examination',
    other: '🎯 Other Activities',
    workingdays: '📅 Working Days',
  };
  // The tab, the field typed in and what it holds, the change, the selector with its value before
  // and after, the end of the question.
  for (const [tab, field, what, change, selector, before, after, doing] of [
    [
      'examination',
      () => markField(page, 0),
      'marks',
      select('#subjectSelect', String(science)),
      '#subjectSelect',
      String(ids.maths),
      String(science),
      'change the subject',
    ],
    [
      'examination',
      () => markField(page, 0),
      'marks',
      select('#sectionSelect', 'B'),
      '#sectionSelect',
      '',
      'B',
      'change the section',
    ],
    [
      'examination',
      () => markField(page, 0),
      'marks',
      select('#classSelect', String(other)),
      '#classSelect',
      String(ids.cls),
      String(other),
      'change the class',
    ],
    [
      'examination',
      () => markField(page, 0),
      'marks',
      () => page.click('.exam-pill[data-exam="sa1"]'),
      '.exam-pill.active',
      'fa1',
      'sa1',
      'switch the exam',
    ],
    [
      'other',
      () => music(0),
      'activity entries',
      select('#sectionSelect', 'B'),
      '#sectionSelect',
      '',
      'B',
      'change the section',
    ],
    [
      'workingdays',
      () => present(0),
      'working days',
      select('#classSelect', String(other)),
      '#classSelect',
      String(ids.cls),
      String(other),
      'change the class',
    ],
    [
      'workingdays',
      () => page.locator('#wdTotal'),
      'working days',
      () => page.click('#clearBtn'),
      '#classSelect',
      String(ids.cls),
      '',
      'clear the selection',
    ],
  ]) {
    await openClass(page);
    await page.getByRole('tab', { name: tabs[tab] }).click();
    await field().fill('7');
    if (tab === 'workingdays') {
      // Leaving the tab and coming back keeps what was typed there.
      await page.getByRole('tab', { name: tabs.examination }).click();
      await page.getByRole('tab', { name: tabs.workingdays }).click();
      await expect(field()).toHaveValue('7');
    }
    const value = () =>
      selector === '.exam-pill.active'
        ? expect(page.locator(selector)).toHaveAttribute('data-exam', before)
        : expect(page.locator(selector)).toHaveValue(before);
    await change();
    const box = unsavedDialog(page);
    await expect(box).toContainText(
      'You have filled in ' + what + ' that have not been saved. Do you want to ' + doing + '?',
    );
    await expect(box.getByRole('button', { name: 'Stay' })).toBeFocused();
    await box.getByRole('button', { name: 'Stay' }).click();
    await expect(box).toHaveCount(0);
    await value();
    await expect(field()).toHaveValue('7');

    await change();
    await box.getByRole('button', { name: 'Leave without saving' }).click();
    if (selector === '.exam-pill.active')
      await expect(page.locator(selector)).toHaveAttribute('data-exam', after);
    else await expect(page.locator(selector)).toHaveValue(after);
    if (/class|selection/.test(doing))
      await expect(field()).toHaveCount(0); // nothing of the class left
    else await expect(field()).toHaveValue('');
  }
  expect(browserDialogs).toEqual([]);
});

test('marks entry shows only three rows above the sticky save bar', async ({ page }) => {
  for (let n = 11; n <= 40; n++)
    await srv.invoke('saveStudent', {
      name: 'Student ' + n,
      classId: ids.cls,
      rollNo: String(n),
      section: 'A',
    });
  for (const [w, h, least] of [
    [1366, 768, 10],
    [1024, 650, 5],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await openPage(page, srv, 'marks-entry.html');
    await page.selectOption('#classSelect', String(ids.cls));
    await page.selectOption('#subjectSelect', String(ids.maths));
    await expect(page.locator('#marksBody tr')).toHaveCount(33);
    for (const tab of ['📝 Examination', '🎯 Other Activities', '📅 Working Days']) {
      await page.getByRole('tab', { name: tab }).click();
      // Rows wholly on screen: below the top bar and the table's head, above the save bar.
      const rows = await page.evaluate(() => {
        const panel = document.querySelector('.tab-panel.active');
        const top = Math.max(
          document.querySelector('.topbar').getBoundingClientRect().bottom,
          panel.querySelector('thead').getBoundingClientRect().bottom,
        );
        const bottom = Math.min(
          panel.querySelector('.save-bar').getBoundingClientRect().top,
          window.innerHeight,
        );
        return Array.from(panel.querySelectorAll('tbody tr')).filter((tr) => {
          const r = tr.getBoundingClientRect();
          return r.top >= top - 0.5 && r.bottom <= bottom + 0.5;
        }).length;
      });
      const name = tab.split(' ')[1].toLowerCase();
      await page.screenshot({ path: test.info().outputPath(`sorvint-marks-rows-${name}-${w}x${h}.png`) });
      expect(rows, `${tab} at ${w}×${h}`).toBeGreaterThanOrEqual(least);
    }
  }
});

test('keyboard: A in a mark field does not mark absent, and Enter on AB toggles instead of moving', async ({
  page,
}) => {
  await srv.invoke('saveStudent', { name: 'Dev', classId: ids.cls, rollNo: '11', section: 'B' });
  await openClass(page, false);
  await page.selectOption('#subjectSelect', String(ids.maths));
  await expect(page.locator('#marksBody tr')).toHaveCount(4);
  await markField(page, 0).focus();
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  await expect(markField(page, 1)).toBeFocused();
  await page.keyboard.press('a');
  await expect(absentToggle(page, 1)).toHaveText('AB');
  await expect(markField(page, 1)).toBeDisabled();
  await expect(absentToggle(page, 1)).toBeFocused();
  await page.keyboard.press('Enter'); // on down the column; the absence stays
  await expect(absentToggle(page, 1)).toHaveText('AB');
  await expect(markField(page, 2)).toBeFocused();
  await page.keyboard.type('9');
  await page.keyboard.press('Shift+A');
  await expect(absentToggle(page, 2)).toHaveText('AB');
  await expect(markField(page, 2)).toHaveValue('');
  await page.keyboard.press('Space'); // Space takes the absence back
  await expect(absentToggle(page, 2)).toHaveText('—');
  await page.keyboard.press('ArrowUp'); // the row above is absent: its toggle
  await expect(absentToggle(page, 1)).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(markField(page, 2)).toBeFocused();
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await expect(markField(page, 3)).toBeFocused();
  await page.keyboard.press('Control+a'); // Ctrl+A stays the field's own
  await expect(absentToggle(page, 3)).toHaveText('—');
  await page.keyboard.press('Control+s');
  await expect(toast(page, '4 The students marks have been saved!')).toBeVisible();
  const m = await stored();
  expect([
    m[ids.students[0]].fa1,
    m[ids.students[1]].fa1,
    m[ids.students[1]].fa1_ab,
    m[ids.students[2]].fa1,
  ]).toEqual([7, null, true, 5]);
});
