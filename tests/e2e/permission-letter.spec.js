const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const { useServer } = require('./server');
const { openPage, toast } = require('./pages');
const { drawImages, SCHOOL, seedClass } = require('./id_card_seed');

const srv = useServer(test);

test.describe.configure({ mode: 'serial' });

const classes = {};

test.beforeAll(async ({ browser }) => {
  const page = await browser.newPage();
  await srv.open(page, 'school-setup.html');
  const images = await drawImages(page, 10);
  await page.close();
  await srv.invoke('saveSchoolInfo', Object.assign({ logo: images.logo }, SCHOOL));
  classes.ten = await seedClass(srv, 'Class 5', 10, images);
  classes.three = await seedClass(srv, 'Class 6', 3, images);
  classes.empty = await srv.invoke('saveClass', { name: 'Class 7' });
});

// The print command is kept from opening a dialog; each call notes how many letters the print area
// held at that moment.
async function openLetters(page) {
  await openPage(page, srv, 'permission-letter.html');
  await page.evaluate(() => {
    window.printed = [];
    window.print = function () {
      window.printed.push(document.querySelectorAll('#printArea .pl-block').length);
    };
  });
}

async function choose(page, classId, type, name) {
  if (classId !== undefined) {
    await page.selectOption('#cls', String(classId));
    const count = (await srv.invoke('getLetterStudents', classId)).length;
    await expect(page.locator('#studentList .student-row')).toHaveCount(count);
  }
  if (type) await page.selectOption('#examType', type);
  if (name) await page.selectOption('#examName', name);
}

function rows(page) {
  return page.locator('#scheduleRows .schedule-row');
}

async function fillRow(page, i, values) {
  for (const [field, value] of Object.entries(values))
    await rows(page).nth(i).locator(`input[data-field="${field}"]`).fill(value);
}

function pdfPageCount(file, stem) {
  execFileSync('pdftoppm', ['-r', '50', '-png', file, test.info().outputPath(stem)]);
  return Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file]).toString())[1]);
}

test('the timetable rows follow the exam type and start afresh', async ({ page }) => {
  await openLetters(page);
  await expect(page.locator('#examNameGroup')).toBeHidden();
  await choose(page, classes.ten, 'fa');
  await expect(page.locator('#examName option')).toHaveText(['— Select —', 'FA-1', 'FA-2', 'FA-3']);
  await expect(page.locator('#mainArea')).toBeHidden();
  await page.selectOption('#examName', 'FA2');
  await expect(page.locator('#scheduleTitle')).toHaveText('📅 Exam Schedule (2-3 subjects in one day)');
  await expect(rows(page)).toHaveCount(3);
  await expect(rows(page).first().locator('label')).toHaveText(['Subject(s)', 'Date', 'Time']);

  await page.selectOption('#examType', 'sa');
  await expect(page.locator('#mainArea')).toBeHidden();
  await page.selectOption('#examName', 'SA1');
  await expect(rows(page)).toHaveCount(5);
  await expect(rows(page).first().locator('label')).toHaveText(['Date', 'Time', 'Subject']);
  await page.click('#addRowBtn');
  await expect(rows(page)).toHaveCount(6);
  await rows(page).nth(1).locator('.row-remove').click();
  await expect(rows(page)).toHaveCount(5);
  await fillRow(page, 0, { subj: 'Maths' });
  await page.selectOption('#cls', String(classes.three));
  await expect(page.locator('#studentList .student-row')).toHaveCount(3);
  await expect(rows(page)).toHaveCount(5);
  await expect(rows(page).first().locator('input[data-field="subj"]')).toHaveValue('');
});

test('all students ticked at first; one click toggles once; preview shows the first ticked', async ({
  page,
}) => {
  await openLetters(page);
  await choose(page, classes.ten, 'fa', 'FA1');
  const boxes = page.locator('#studentList input[type="checkbox"]');
  await expect(boxes).toHaveCount(10);
  expect(await boxes.evaluateAll((bs) => bs.every((b) => b.checked))).toBe(true);
  const first = page.locator('#studentList .student-row').first();
  await expect(first.locator('.student-name')).toHaveText(/^1\. /);
  await first.locator('input').click();
  await expect(first.locator('input')).not.toBeChecked();
  await first.locator('.student-name b').click();
  await expect(first.locator('input')).toBeChecked();
  await first.locator('input').click();

  await fillRow(page, 0, { subj: 'Hindi, English', date: '2026-02-10', time: '10:00 AM' });
  await page.click('#previewBtn');
  const second = await page
    .locator('#studentList .student-row')
    .nth(1)
    .locator('.student-name b')
    .textContent();
  await expect(page.locator('#letterPreview .pl-letter')).toHaveCount(1);
  await expect(page.locator('#letterPreview .pl-particulars')).toContainText('Student: ' + second);
  await expect(page.locator('#letterPreview .pl-title')).toHaveText(
    'FORMATIVE ASSESSMENT — FA1 · PERMISSION LETTER',
  );
  await expect(page.locator('#letterPreview tbody tr')).toHaveCount(1);

  await page.click('#noneBtn');
  await page.click('#previewBtn');
  await expect(toast(page, 'No student is selected', 'error')).toBeVisible();
  await page.click('#printBtn');
  expect(await page.evaluate(() => window.printed)).toEqual([]);
});

test('ten letters print as ten pages, and stay in the print area while the dialog is open', async ({
  page,
}) => {
  await page.clock.install();
  await openLetters(page);
  await choose(page, classes.ten, 'sa', 'SA1');
  await page.click('#printBtn');
  await expect(toast(page, 'Enter at least one subject/date', 'error')).toBeVisible();
  await fillRow(page, 0, { date: '2026-03-02', time: '9:00 AM', subj: 'English' });
  await fillRow(page, 1, { time: '9:00 AM' }); // a time alone is left out
  await fillRow(page, 2, { subj: 'Hindi' });
  await page.click('#printBtn');
  await page.clock.runFor(300);
  await expect.poll(() => page.evaluate(() => window.printed)).toEqual([10]);
  // However long the dialog stays open, the letters stay.
  await page.clock.runFor(60000);
  await expect(page.locator('#printArea .pl-block')).toHaveCount(10);
  await expect(page.locator('#printArea .pl-break')).toHaveCount(9);
  await expect(page.locator('#printArea .pl-schedule tbody').first().locator('tr')).toHaveCount(2);
  await expect(page.locator('#printArea .pl-schedule tbody').first().locator('tr').nth(1)).toHaveText(
    '________—Hindi',
  );

  const file = test.info().outputPath('letters-sa.pdf');
  await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
  expect(pdfPageCount(file, 'letters-sa')).toBe(10);

  // The next printing starts from an empty area: three letters, not thirteen.
  await page.locator('#studentList .student-row input').nth(0).click();
  await page.click('#noneBtn');
  for (const i of [0, 4, 9]) await page.locator('#studentList .student-row input').nth(i).click();
  await page.click('#printBtn');
  await page.clock.runFor(300);
  await expect.poll(() => page.evaluate(() => window.printed)).toEqual([10, 3]);
  await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
  expect(pdfPageCount(file, 'letters-sa-three')).toBe(3);
});

test('FA letters on paper, and screenshots of the page', async ({ page }) => {
  await openLetters(page);
  await choose(page, classes.ten, 'fa', 'FA2');
  await fillRow(page, 0, { subj: 'Hindi, English', date: '2026-02-10', time: '10:00 AM' });
  await fillRow(page, 1, { subj: 'Maths, EVS', date: '2026-02-11', time: '10:00 AM' });
  await fillRow(page, 2, { date: '2026-02-12' });
  await page.click('#previewBtn');
  await expect(page.locator('#letterPreview .pl-letter')).toBeVisible();
  await page.click('#printBtn');
  await expect.poll(() => page.evaluate(() => window.printed)).toEqual([10]);
  const file = test.info().outputPath('letters-fa.pdf');
  await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
  expect(pdfPageCount(file, 'letters-fa')).toBe(10);
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.screenshot({ path: test.info().outputPath(`letters-${w}x${h}.png`) });
    await page.screenshot({ path: test.info().outputPath(`letters-full-${w}x${h}.png`), fullPage: true });
  }
});

// The page's own table style (capital headings, no line under the last row) must not reach the
// letter: its timetable keeps its lines and headings as written, in the preview and on paper.
test('the letter timetable keeps its bottom line and its headings as written', async ({ page }) => {
  // Each schedule table: its headings with their text-transform, the bottom line of each cell of
  // its last row; and the SA particulars: each cell's bottom line.
  const looks = (scope) =>
    page.locator(scope).evaluate((area) => {
      const line = (c) => getComputedStyle(c).borderBottomStyle + ' ' + getComputedStyle(c).borderBottomWidth;
      const schedule = area.querySelector('.pl-schedule');
      const rows = schedule.tBodies[0].rows;
      const facts = area.querySelector('.pl-facts');
      return {
        headings: Array.from(schedule.tHead.rows[0].cells, (c) => [
          c.innerText,
          getComputedStyle(c).textTransform,
        ]),
        lastRow: Array.from(rows[rows.length - 1].cells, line),
        facts: facts ? Array.from(facts.rows, (r) => Array.from(r.cells, line)) : null,
      };
    });
  await openLetters(page);
  await choose(page, classes.three, 'sa', 'SA2');
  await fillRow(page, 0, { date: '2026-03-02', time: '9:00 AM', subj: 'English' });
  await fillRow(page, 1, { date: '2026-03-03', time: '9:00 AM', subj: 'Hindi' });
  await page.click('#previewBtn');
  await expect(page.locator('#letterPreview .pl-letter')).toBeVisible();
  await page
    .locator('#letterPreview .pl-letter')
    .screenshot({ path: test.info().outputPath('letter-sa-table.png') });
  const sa = {
    headings: [
      ['Date', 'none'],
      ['Time', 'none'],
      ['Subject', 'none'],
    ],
    lastRow: ['solid 1px', 'solid 1px', 'solid 1px'],
    // Labels stand free; the values sit on their line, the father's name too.
    facts: [
      ['none 0px', 'solid 1px', 'none 0px', 'solid 1px'],
      ['none 0px', 'solid 1px', 'none 0px', 'solid 1px'],
      ['none 0px', 'solid 1px'],
    ],
  };
  expect(await looks('#letterPreview')).toEqual(sa);
  await page.click('#printBtn');
  await expect.poll(() => page.evaluate(() => window.printed)).toEqual([3]);
  await page.emulateMedia({ media: 'print' });
  expect(await looks('#printArea')).toEqual(sa);

  await page.emulateMedia({ media: 'screen' });
  await choose(page, undefined, 'fa', 'FA3');
  await fillRow(page, 0, { subj: 'Hindi, English', date: '2026-02-10', time: '10:00 AM' });
  await page.click('#previewBtn');
  await expect(page.locator('#letterPreview .pl-fa')).toBeVisible();
  await page
    .locator('#letterPreview .pl-letter')
    .screenshot({ path: test.info().outputPath('letter-fa-table.png') });
  const fa = {
    headings: [
      ['Subject(s)', 'none'],
      ['Date', 'none'],
      ['Time', 'none'],
    ],
    lastRow: ['solid 1px', 'solid 1px', 'solid 1px'],
    facts: null,
  };
  expect(await looks('#letterPreview')).toEqual(fa);
  await page.click('#printBtn');
  await expect.poll(() => page.evaluate(() => window.printed)).toEqual([3, 3]);
  await page.emulateMedia({ media: 'print' });
  expect(await looks('#printArea')).toEqual(fa);
});
