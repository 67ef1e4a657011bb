// Marks entry benchmark: a class of 60 students with photos and 10 subjects, seeded through the
// door. Measures in headless Chromium, with performance.now inside the page: the grid's data as the
// page reads it (the class answer and one subject's marks), a full save of 60 rows, and the live
// figures of one keystroke (the input handler, run synchronously by the event). Medians of 9.
// With --shots DIR it also saves screenshots of the three tabs for a class of 40 at 1280 x 800 and
// 1024 x 650.
//   Run: scripts/build && node bench/marks_entry_bench.js [--shots /tmp/marks-shots]
const { chromium } = require('@playwright/test');
const path = require('path');
const { startServer } = require('../tests/e2e/server');
const launchOptions = require('../tests/e2e/chromium');

const FIRST = ['Aarav', 'Priya', 'Rohan', 'Sneha', 'Vikram', 'Ananya', 'Karan', 'Pooja', 'Arjun', 'Kavya'];
const LAST = ['Sharma', 'Verma', 'Meena', 'Gupta', 'Singh', 'Jain', 'Yadav', 'Choudhary', 'Rathore'];
const SUBJECTS = [
  'Hindi',
  'English',
  'Mathematics',
  'Science',
  'Social Science',
  'Sanskrit',
  'Computer',
  'Drawing',
  'General Knowledge',
  'Moral Science',
];
const RUNS = 9;

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function makePhoto(browser) {
  const page = await browser.newPage();
  const photo = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = c.height = 300;
    const ctx = c.getContext('2d');
    let x = 777;
    for (let i = 0; i < 1500; i++) {
      x = (x * 1103515245 + 12345) >>> 0;
      ctx.fillStyle = 'hsl(' + (x % 360) + ',55%,' + (35 + (x % 40)) + '%)';
      ctx.fillRect(x % 300, (x >>> 9) % 300, 6 + (x % 19), 6 + ((x >>> 5) % 17));
    }
    return c.toDataURL('image/jpeg', 0.85);
  });
  await page.close();
  return photo;
}

async function seedClass(srv, name, students, photo) {
  const cls = await srv.invoke('saveClass', { name, sections: 'A, B' });
  const subjects = [];
  for (let i = 0; i < SUBJECTS.length; i++)
    subjects.push(
      await srv.invoke('saveSubject', {
        classId: cls,
        name: SUBJECTS[i],
        type: i < 7 ? 'Main' : 'Optional',
        mm_fa1: 10,
        mm_fa2: 10,
        mm_sa1: 70,
        mm_fa3: 10,
        mm_sa2: 100,
      }),
    );
  await srv.invoke('saveOASubject', { classId: cls, name: 'Art & Craft', type: 'grade', order: 1 });
  await srv.invoke('saveOASubject', { classId: cls, name: 'Music', type: 'marks', max: 50, order: 2 });
  await srv.invoke('saveOASubject', { classId: cls, name: 'Yoga', type: 'grade', order: 3 });
  const ids = [];
  for (let i = 0; i < students; i++)
    ids.push(
      await srv.invoke('saveStudent', {
        name: FIRST[i % FIRST.length] + ' ' + LAST[(i * 7) % LAST.length],
        classId: cls,
        rollNo: String(i + 1),
        section: i % 2 ? 'B' : 'A',
        photo: i % 5 === 4 ? '' : photo,
      }),
    );
  // Last examination's marks for every subject, some absentees; activities and days for most.
  for (const subjectId of subjects)
    for (let i = 0; i < ids.length; i++)
      await srv.invoke('saveMark', {
        studentId: ids[i],
        subjectId,
        classId: cls,
        fa1: i % 13 === 7 ? null : ((i * 7) % 21) / 2,
        fa1_ab: i % 13 === 7,
      });
  return { cls, subjects, ids };
}

async function measure(page, srv, seeded) {
  await srv.open(page, 'marks-entry.html');
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
  const gridData = [];
  for (let r = 0; r < RUNS; r++)
    gridData.push(
      await page.evaluate(
        async ({ cls, subject }) => {
          const t0 = performance.now();
          await Promise.all([window.getMarksEntryClass(cls), window.getSubjectMarks(cls, subject)]);
          return performance.now() - t0;
        },
        { cls: seeded.cls, subject: seeded.subjects[2] },
      ),
    );
  await page.selectOption('#classSelect', String(seeded.cls));
  await page.waitForSelector('#subjectSelect option:nth-child(11)', { state: 'attached' });
  await page.selectOption('#subjectSelect', String(seeded.subjects[2]));
  await page.waitForSelector('#marksBody tr:nth-child(60)');
  // Live figures: one keystroke's input handler over 60 rows.
  const keystroke = await page.evaluate(() => {
    const inputs = Array.from(document.querySelectorAll('#marksBody .mark-input')).filter((i) => !i.disabled);
    const times = [];
    inputs.forEach((input, i) => {
      input.value = String((i % 10) + 0.5);
      const t0 = performance.now();
      input.dispatchEvent(new Event('input', { bubbles: true }));
      times.push(performance.now() - t0);
    });
    return times;
  });
  // A full save of 60 rows as the page sends it.
  const saves = [];
  for (let r = 0; r < RUNS; r++)
    saves.push(
      await page.evaluate(
        async ({ cls, subject }) => {
          const rows = Array.from(document.querySelectorAll('#marksBody tr')).map((tr) => ({
            studentId: Number(tr.getAttribute('data-sid')),
            mark: tr.querySelector('.mark-input').value,
            absent: tr.classList.contains('is-absent'),
            unreadable: false,
            keep: false,
          }));
          const t0 = performance.now();
          const r = await window.saveExamMarks(cls, subject, 'fa2', rows);
          const t = performance.now() - t0;
          if (r.saved !== 60) throw new Error('saved ' + r.saved);
          return t;
        },
        { cls: seeded.cls, subject: seeded.subjects[2] },
      ),
    );
  console.log(
    'grid data (class answer + subject marks), ms: median %s, max %s',
    median(gridData).toFixed(1),
    Math.max(...gridData).toFixed(1),
  );
  console.log(
    'full save of 60 rows, ms: median %s, max %s',
    median(saves).toFixed(1),
    Math.max(...saves).toFixed(1),
  );
  console.log(
    'live figures per keystroke, ms: median %s, max %s',
    median(keystroke).toFixed(2),
    Math.max(...keystroke).toFixed(2),
  );
}

async function screenshots(browser, srv, seeded, dir) {
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    const page = await browser.newPage({ viewport: { width: w, height: h } });
    await srv.open(page, 'marks-entry.html');
    await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
    await page.selectOption('#classSelect', String(seeded.cls));
    await page.waitForSelector('#subjectSelect option:nth-child(11)', { state: 'attached' });
    await page.selectOption('#subjectSelect', String(seeded.subjects[2]));
    await page.waitForSelector('#marksBody tr:nth-child(40)');
    await page.locator('#marksBody .mark-input').nth(3).fill('12');
    await page.screenshot({ path: path.join(dir, `exam-${w}x${h}.png`) });
    await page.getByRole('tab', { name: '🎯 Other Activities' }).click();
    await page.locator('#oaRows tr').first().locator('select').first().selectOption('A+');
    await page.screenshot({ path: path.join(dir, `other-${w}x${h}.png`) });
    await page.getByRole('tab', { name: '📅 Working Days' }).click();
    await page.fill('#wdTotal', '220');
    await page.screenshot({ path: path.join(dir, `days-${w}x${h}.png`) });
    await page.close();
  }
}

(async () => {
  const shotsAt = process.argv.indexOf('--shots');
  const srv = await startServer();
  const browser = await chromium.launch(launchOptions);
  try {
    await srv.invoke('saveSchoolInfo', { name: 'Saraswati Vidya Mandir', address: 'Station Road, Kota' });
    const photo = await makePhoto(browser);
    const big = await seedClass(srv, 'Class 8', 60, photo);
    const page = await browser.newPage();
    await measure(page, srv, big);
    await page.close();
    if (shotsAt > 0) {
      const dir = process.argv[shotsAt + 1];
      require('fs').mkdirSync(dir, { recursive: true });
      await screenshots(browser, srv, await seedClass(srv, 'Class 5', 40, photo), dir);
      console.log('screenshots in', dir);
    }
  } finally {
    await browser.close();
    await srv.stop();
  }
})();
