// The Promote Students page: loading and ticking a class, the confirmation, the promotion with its
// progress, the history with its clearing, and the undo of the last promotion.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, clearStores, toast, confirmBox } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
let ids;

// Class 5 holds ten students (their keys run against their roll numbers), each with a mark; Class 6
// is empty.
test.beforeEach(async () => {
  await clearStores(srv);
  const from = await srv.invoke('saveClass', { name: 'Class 5' });
  const to = await srv.invoke('saveClass', { name: 'Class 6 <i>B</i>' });
  const students = [];
  for (let n = 1; n <= 10; n++) {
    const name = n === 3 ? 'Asha <b>Rani</b>' : 'Student ' + n;
    const id = await srv.invoke('saveStudent', {
      name,
      classId: from,
      rollNo: String(11 - n),
      section: n % 2 ? 'A' : '',
    });
    await srv.invoke('saveMark', { studentId: id, classId: from, subjectId: 1, fa1: 8 });
    students.push(id);
  }
  ids = { from, to, students };
});

async function loadClass(page) {
  await openPage(page, srv, 'promoted-to.html');
  await page.selectOption('#toClass', String(ids.to));
  await page.selectOption('#fromClass', String(ids.from));
  await expect(page.locator('.promo-row')).toHaveCount(10);
}

// Ticks the students of the given roll numbers.
async function tick(page, rolls) {
  for (const roll of rolls)
    await page
      .locator('.promo-row')
      .filter({ hasText: new RegExp('Roll: ' + roll + '(?![0-9])') })
      .locator('input')
      .check();
}

async function shoot(page, name) {
  await page.evaluate(() => window.scrollTo(0, 0));
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(overflow).toBeLessThanOrEqual(0);
    await page.screenshot({ path: test.info().outputPath(`sorvint-promo-${name}-${w}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

test('promoting three of ten students', async ({ page }) => {
  await loadClass(page);
  await expect(page.locator('.promo-student strong').first()).toHaveText('Student 10');
  await expect(page.locator('.promo-student small').nth(1)).toHaveText('Roll: 2 · Sec: A');
  await expect(page.locator('.promo-student small').nth(2)).toHaveText('Roll: 3');
  await expect(page.locator('.promo-from .promo-card-head')).toHaveText(/📤 FROM: Class 5\s*10 students/);
  await expect(page.locator('.promo-to .promo-card-head')).toContainText('📥 TO: Class 6 <i>B</i>');

  await tick(page, ['10', '2', '8']);
  await expect(page.locator('.promo-selected')).toHaveText('3 selected');
  await expect(page.locator('.promo-move-count')).toHaveText('3 students will move');
  await page.locator('#selectAll').check();
  await expect(page.locator('.promo-selected')).toHaveText('10 selected');
  await page.click('#deselectAllBtn');
  await expect(page.locator('#selectAll')).not.toBeChecked();
  await tick(page, ['10', '2', '8']);
  await shoot(page, 'promote');

  // Into the class they are in already: refused when it starts.
  await page.selectOption('#toClass', String(ids.from));
  await page.click('#promoteBtn');
  await expect(toast(page, 'From and To class cannot be the same', 'error')).toBeVisible();
  await expect(page.locator('#confirmOverlay')).toBeHidden();

  await page.selectOption('#toClass', String(ids.to));
  await page.fill('#newSession', '2026-27');
  await page.click('#promoteBtn');
  await expect(page.locator('#confirmTitle')).toHaveText('Promote 3 Students');
  await expect(page.locator('#confirmText')).toHaveText(
    'Do you want to promote 3 students from "Class 5" class to "Class 6 <i>B</i>" class? Session: 2026-27',
  );
  await expect(page.locator('.promo-warning li')).toHaveCount(5);
  await shoot(page, 'confirm');
  await page.click('#promoteNowBtn');

  await expect(
    toast(page, '✅ 3 students were promoted to Class 6 <i>B</i> class!', 'success'),
  ).toBeVisible();
  await expect(page.locator('#progressOverlay')).toBeHidden();
  await expect(page.locator('#tab-history')).toHaveClass(/active/);
  await expect(page.locator('.history-title')).toHaveText('Class 5 → Class 6 <i>B</i>2026-27');
  await expect(page.locator('.history-names')).toHaveText('Students: Student 9, Asha <b>Rani</b>, Student 1');
  await expect(page.locator('.promo-row')).toHaveCount(7);

  const moved = await srv.invoke('getStudentsByClass', ids.to);
  expect(moved.map((s) => s.id).sort()).toEqual([ids.students[0], ids.students[2], ids.students[8]].sort());
  expect(moved[0].promotedFrom).toBe('Class 5');
  expect(await srv.invoke('getMarksByStudent', ids.students[2])).toEqual([]);
  expect(await srv.invoke('getMarksByStudent', ids.students[1])).toHaveLength(1);
});

test('the history shows five names and " +more", and an empty session as "—"', async ({ page }) => {
  const students = Array.from({ length: 7 }, (_, i) => ({
    id: i + 1,
    name: 'S' + (i + 1),
    rollNo: String(i + 1),
  }));
  await srv.invoke('savePromotionHistory', {
    date: '2026-03-20T06:30:00.000Z',
    fromClass: 'Class 5',
    toClass: 'Class 6',
    session: '',
    students,
  });
  await openPage(page, srv, 'promoted-to.html');
  await page.click('.tab-btn[data-tab="history"]');
  await expect(page.locator('.history-names')).toHaveText('Students: S1, S2, S3, S4, S5 +more');
  await expect(page.locator('.history-count strong')).toHaveText('7');
  await expect(page.locator('.history-title .pill')).toHaveText('—');
  await expect(page.locator('.history-meta')).toHaveText('20 Mar 2026 · 7 students promoted');
  // An entry that was not written by a promotion here offers no undo.
  await expect(page.locator('#undoBtn')).toHaveCount(0);
  await shoot(page, 'history');

  await page.click('#clearHistoryBtn');
  await expect(confirmBox(page)).toContainText('Do you want to delete all promotion history?');
  await confirmBox(page).locator('.confirm-delete').click();
  await expect(toast(page, 'History cleared', 'success')).toBeVisible();
  await expect(page.locator('#historyList')).toContainText('No promotions done yet');
  expect(await srv.invoke('getAllPromotionHistory')).toEqual([]);
});

test.describe('the session preset', () => {
  test.use({ timezoneId: 'Asia/Kolkata' });
  for (const day of ['2025-07-15T10:00:00', '2026-02-10T10:00:00']) {
    test(`on ${day.slice(0, 10)} it is the next session`, async ({ page }) => {
      await page.clock.setFixedTime(new Date(day));
      await openPage(page, srv, 'promoted-to.html');
      await expect(page.locator('#newSession')).toHaveValue('2026-27');
    });
  }
});

test('undo of the last promotion from the history tab', async ({ page }) => {
  await loadClass(page);
  await tick(page, ['1', '2']);
  await page.click('#promoteBtn');
  await page.click('#promoteNowBtn');
  await expect(toast(page, '✅ 2 students were promoted', 'success')).toBeVisible();
  await expect(page.locator('.promo-row')).toHaveCount(8);
  await shoot(page, 'history-undo');

  await page.click('#undoBtn');
  await expect(confirmBox(page)).toContainText(
    'Undo the promotion of 2 students from "Class 5" to "Class 6 <i>B</i>"?',
  );
  await confirmBox(page).getByRole('button', { name: '↩ Undo' }).click();
  await expect(toast(page, '↩ 2 students are back in Class 5 class', 'success')).toBeVisible();
  await expect(page.locator('#historyList')).toContainText('No promotions done yet');
  expect(await srv.invoke('getStudentsByClass', ids.to)).toEqual([]);
  expect(await srv.invoke('getMarksByStudent', ids.students[9])).toHaveLength(1);
  await page.click('.tab-btn[data-tab="promote"]');
  await expect(page.locator('.promo-row')).toHaveCount(10);
});

test('undo is refused with its reason after a new mark', async ({ page }) => {
  await loadClass(page);
  await tick(page, ['1']);
  await page.click('#promoteBtn');
  await page.click('#promoteNowBtn');
  await expect(toast(page, '✅ 1 students were promoted', 'success')).toBeVisible();
  await srv.invoke('saveMark', { studentId: ids.students[9], classId: ids.to, subjectId: 2, fa1: 5 });
  await page.click('#undoBtn');
  await confirmBox(page).getByRole('button', { name: '↩ Undo' }).click();
  await expect(
    toast(page, 'The promotion cannot be undone: marks have been entered for Student 10 since', 'error'),
  ).toBeVisible();
  expect(await srv.invoke('getStudentsByClass', ids.to)).toHaveLength(1);
});

test('promotion undo asks "↩ Undo", not "Delete"', async ({ page }) => {
  await loadClass(page);
  await tick(page, ['1']);
  await page.click('#promoteBtn');
  await page.click('#promoteNowBtn');
  await expect(toast(page, '✅ 1 students were promoted', 'success')).toBeVisible();
  await page.click('#undoBtn');
  await expect(confirmBox(page).getByRole('button')).toHaveText(['Cancel', '↩ Undo']);
  await expect(confirmBox(page).locator('.confirm-accept')).not.toHaveClass(/confirm-delete/);
  await confirmBox(page).screenshot({ path: test.info().outputPath('sorvint-promo-undo-confirm.png') });
  await page.keyboard.press('Escape');
  await expect(confirmBox(page)).toHaveCount(0);
  expect(await srv.invoke('getStudentsByClass', ids.to)).toHaveLength(1);
});
