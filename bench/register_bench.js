// Student register benchmark: a school of 2,000 students with 500 x 500 JPEG photos in 20 classes,
// seeded through the door. Measures in headless Chromium, with performance.now inside the page,
// the time from navigation to the first drawn table, the time of a search keystroke (from the input
// event to the next painted frame), and the size of the list the page reads through the door.
//   Run: scripts/build && node bench/register_bench.js
const { chromium } = require('@playwright/test');
const { startServer } = require('../tests/e2e/server');

const STUDENTS = 2000;
const CLASSES = 20;
const OPENINGS = 5;

const FIRST = ['Ramesh', 'Shriram', 'Sita', 'Gita', 'Mohan', 'Anita', 'Suresh', 'Kavita', 'Arjun', 'Pooja'];
const LAST = ['Sharma', 'Verma', 'Meena', 'Gupta', 'Singh', 'Jain', 'Yadav', 'Choudhary'];

// A photo as the registration page makes it: a 500 x 500 JPEG at quality 0.85 of a busy picture.
async function makePhoto(browser) {
  const page = await browser.newPage();
  const photo = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = c.height = 500;
    const ctx = c.getContext('2d');
    let x = 12345;
    for (let i = 0; i < 4000; i++) {
      x = (x * 1103515245 + 12345) >>> 0;
      ctx.fillStyle = 'hsl(' + (x % 360) + ',60%,' + (30 + (x % 50)) + '%)';
      ctx.fillRect(x % 500, (x >>> 9) % 500, 4 + (x % 23), 4 + ((x >>> 5) % 19));
    }
    return c.toDataURL('image/jpeg', 0.85);
  });
  await page.close();
  return photo;
}

async function seed(srv, photo) {
  const classIds = [];
  for (let c = 1; c <= CLASSES; c++) classIds.push(await srv.invoke('saveClass', { name: 'Class ' + c }));
  const jobs = [];
  for (let i = 0; i < STUDENTS; i++) {
    jobs.push(() =>
      srv.invoke('saveRegistration', {
        name: FIRST[i % FIRST.length] + ' ' + LAST[(i * 7) % LAST.length] + ' ' + i,
        classId: classIds[i % CLASSES],
        section: 'ABC'[i % 3],
        rollNo: String(Math.floor(i / CLASSES) + 1),
        srNo: 'SR/2025/' + String(i + 1).padStart(4, '0'),
        gender: i % 2 ? 'Female' : 'Male',
        dob: '2014-0' + ((i % 9) + 1) + '-1' + (i % 9),
        phone: '98' + String(10000000 + i * 37).slice(-8),
        email: 'parent' + i + '@example.in',
        address: 'House ' + i + ', Station Road, Kota',
        fatherName: 'Father ' + i,
        motherName: 'Mother ' + i,
        photo,
      }),
    );
  }
  // A few requests at a time, as fast as the server takes them.
  let next = 0;
  await Promise.all(
    Array.from({ length: 4 }, async () => {
      while (next < jobs.length) await jobs[next++]();
    }),
  );
}

// Installed before the page's own scripts: notes the moment the first student row is in the table.
function watchFirstTable() {
  window.__firstTable = null;
  new MutationObserver(function (_, observer) {
    const body = document.getElementById('studentsBody');
    if (body && body.querySelector('.student-name')) {
      window.__firstTable = performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

// In the page: types each text into the search box one key at a time, timing each keystroke from
// the input event to the start of the frame after the one that shows its result.
async function typeAndTime(texts) {
  const box = document.getElementById('searchBox');
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const times = [];
  for (const text of texts) {
    box.value = '';
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    for (let i = 1; i <= text.length; i++) {
      const t = performance.now();
      box.value = text.slice(0, i);
      box.dispatchEvent(new Event('input', { bubbles: true }));
      await frame();
      times.push({ ms: performance.now() - t, rows: document.querySelectorAll('#studentsBody tr').length });
    }
  }
  box.value = '';
  box.dispatchEvent(new Event('input', { bubbles: true }));
  return times;
}

function stats(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], p90: s[Math.floor(s.length * 0.9)], max: s[s.length - 1] };
}

async function main() {
  const srv = await startServer();
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    const photo = await makePhoto(browser);
    const t0 = Date.now();
    await seed(srv, photo);
    console.log(
      `Seeded ${STUDENTS} students in ${CLASSES} classes through the door in ${((Date.now() - t0) / 1000).toFixed(1)} s` +
        ` (photo ${(photo.length / 1024).toFixed(1)} KB as a data URL)`,
    );

    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.addInitScript(watchFirstTable);
    let listBytes = 0;
    page.on('response', async (r) => {
      if (r.url().includes('/api/invoke') && (r.request().postData() || '').includes('getStudentRegister'))
        listBytes = (await r.body()).length;
    });
    const firstTable = [];
    for (let i = 0; i < OPENINGS; i++) {
      await srv.open(page, 'students.html');
      await page.waitForFunction(() => window.__firstTable !== null);
      firstTable.push(await page.evaluate(() => window.__firstTable));
    }
    const rows = Number(await page.locator('#countBadge').textContent());
    // Let the visible thumbnails load, as they would before the clerk starts typing.
    await page.waitForLoadState('networkidle');

    const keys = await page.evaluate(typeAndTime, ['ram', 'sharma 1', '98', 'sr/2025/01', 'mother 19', 'zz']);
    const widest = keys.filter((k) => k.rows > 500).map((k) => k.ms);
    const f = stats(firstTable);
    const k = stats(keys.map((x) => x.ms));
    console.log(`Register list through the door: ${(listBytes / 1024).toFixed(0)} KB for ${rows} students`);
    console.log(
      `Time to first table (navigation start to rows drawn), ${OPENINGS} openings: median ${f.median.toFixed(0)} ms,` +
        ` max ${f.max.toFixed(0)} ms`,
    );
    console.log(
      `Search keystroke (input to next painted frame), ${keys.length} keys: median ${k.median.toFixed(1)} ms,` +
        ` p90 ${k.p90.toFixed(1)} ms, max ${k.max.toFixed(1)} ms` +
        (widest.length ? `; keys leaving more than 500 rows: max ${Math.max(...widest).toFixed(1)} ms` : ''),
    );
  } finally {
    await browser.close();
    await srv.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
