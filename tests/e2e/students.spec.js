// The student register: order, filters and search, particulars, delete with linked records, the
// CSV export, and photos that never travel as data through the door.
const { test, expect } = require('@playwright/test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, toast, confirmBox } = require('./pages');

const srv = useServer(test);

const JPEG =
  'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////////////////////////////////////////////wgALCAABAAEBAREA/8QAFBABAAAAAAAAAAAAAAAAAAAAAP/aAAgBAQABPxA=';
const MARKUP = '<img src=x onerror="window.hacked=1"><b>Bold</b>';

let c2;
let c10;
const ids = {};

function person(name, extra) {
  return {
    name,
    gender: 'Male',
    dob: '2015-06-01',
    phone: '9000000000',
    address: 'Kota',
    fatherName: 'F',
    motherName: 'M',
    ...extra,
  };
}

test.beforeAll(async () => {
  c2 = await srv.invoke('saveClass', { name: 'Class 2' });
  c10 = await srv.invoke('saveClass', { name: 'Class 10' });
  const seed = [
    ['ramesh', person('Ramesh', { classId: c2, rollNo: '10', phone: '9811111111', photo: JPEG })],
    ['shriram', person('Shriram', { classId: c2, rollNo: '2', srNo: 'SR/7', phone: '9822222222' })],
    ['sita', person('Sita', { classId: c2, rollNo: '1', gender: 'Female', phone: '9833333333' })],
    [
      'alex',
      person('Alex', { classId: c10, rollNo: '21', gender: 'Other', phone: '9744444444', section: 'B' }),
    ],
    [
      'markup',
      person(MARKUP, {
        classId: c10,
        rollNo: '3',
        phone: '9755555555',
        address: MARKUP,
        fatherName: MARKUP,
        medicalRemarks: MARKUP,
        section: '<i>A</i>',
      }),
    ],
  ];
  for (const [key, s] of seed) ids[key] = await srv.invoke('saveRegistration', s);
});

async function openRegister(page) {
  await openPage(page, srv, 'students.html');
}

function names(page) {
  return page.locator('#studentsBody .student-name').allTextContents();
}

test.describe('the register', () => {
  test('lists by class name, then natural roll order, with the count and class filter', async ({ page }) => {
    await openRegister(page);
    await expect(page.locator('#countBadge')).toHaveText('5');
    expect(await names(page)).toEqual([MARKUP, 'Alex', 'Sita', 'Shriram', 'Ramesh']);
    await expect(page.locator('#classFilter option')).toHaveText(['All Classes', 'Class 10', 'Class 2']);
    const shriram = page.locator('#studentsBody tr', { hasText: 'Shriram' });
    await expect(shriram.locator('.student-sub')).toHaveText('Roll: 2 · SR: SR/7');
    await expect(page.locator('#studentsBody tr', { hasText: 'Alex' }).locator('.class-cell')).toHaveText(
      'Class 10- B',
    );
    await expect(page.locator('#studentsBody tr', { hasText: 'Sita' }).locator('.pill-green')).toHaveText(
      'Female',
    );
    // Markup from records is text everywhere.
    expect(await page.evaluate(() => window.hacked)).toBeUndefined();
    await expect(page.locator('#studentsBody b')).toHaveCount(0);
  });

  test('filters combine, and search runs on every keystroke without reading the store', async ({ page }) => {
    await openRegister(page);
    let reads = 0;
    page.on('request', (r) => {
      if (r.url().includes('/api/invoke')) reads++;
    });
    const cases = [
      { search: 'ram', expected: ['Shriram', 'Ramesh'] },
      { search: '  RAM ', expected: ['Shriram', 'Ramesh'] },
      { search: '1', expected: [MARKUP, 'Alex', 'Sita', 'Ramesh'] },
      { search: '21', expected: ['Alex'] },
      { search: 'sr/7', expected: ['Shriram'] },
      { search: '9833', expected: ['Sita'] },
      { search: 'zzz', expected: [] },
      { cls: c2, expected: ['Sita', 'Shriram', 'Ramesh'] },
      { cls: c2, gender: 'Female', expected: ['Sita'] },
      { gender: 'Male', expected: [MARKUP, 'Shriram', 'Ramesh'] },
      { gender: 'Female', search: 'ram', expected: [] },
      { cls: c10, search: '1', expected: [MARKUP, 'Alex'] },
      { expected: [MARKUP, 'Alex', 'Sita', 'Shriram', 'Ramesh'] }, // "Other" is back under All Gender
    ];
    for (const c of cases) {
      await page.selectOption('#classFilter', c.cls ? String(c.cls) : '');
      await page.selectOption('#genderFilter', c.gender || '');
      await page.fill('#searchBox', '');
      if (c.search) await page.locator('#searchBox').pressSequentially(c.search);
      if (c.expected.length === 0) {
        await expect(page.locator('#studentsBody')).toContainText('No students found');
        await expect(page.locator('#studentsBody a')).toHaveAttribute('href', 'registration.html');
      } else {
        await expect(page.locator('#studentsBody .student-name')).toHaveText(c.expected);
      }
      await expect(page.locator('#countBadge')).toHaveText(String(c.expected.length));
    }
    expect(reads).toBe(0);
  });

  test('particulars show six sections as text and close only from outside the dialog', async ({ page }) => {
    await openRegister(page);
    await page.locator('#studentsBody tr', { hasText: 'Bold' }).locator('button[data-action="view"]').click();
    const modal = page.locator('#detailModal');
    await expect(modal).toBeVisible();
    await expect(page.locator('#detailName')).toHaveText(MARKUP);
    await expect(page.locator('#detailClass')).toHaveText('Class 10 - <i>A</i>');
    await expect(page.locator('.detail-section-title')).toHaveText([
      '📋 Basic Information',
      '🏫 Previous School',
      '📞 Contact',
      "👨 Father's Details",
      "👩 Mother's Details",
      '🏥 Health',
    ]);
    const field = (label) =>
      page.locator('.detail-field', { has: page.locator('.detail-label', { hasText: label }) });
    await expect(field('Date of Birth').locator('.detail-value')).toHaveText('01 Jun 2015');
    await expect(field('Admission Date').locator('.detail-value')).toHaveText('—');
    await expect(field('Address')).toHaveClass(/wide/);
    await expect(field('Address').locator('.detail-value')).toHaveText(MARKUP);
    await expect(field('Medical Remarks').locator('.detail-value')).toHaveText(MARKUP);
    await expect(page.locator('#detailBody img, #detailBody b')).toHaveCount(0);
    expect(await page.evaluate(() => window.hacked)).toBeUndefined();

    await page.locator('.detail-name').click(); // inside: stays open
    await expect(modal).toBeVisible();
    await page.mouse.click(5, 400); // the dimmed area
    await expect(modal).toBeHidden();
    await page.locator('#studentsBody tr', { hasText: 'Sita' }).locator('button[data-action="view"]').click();
    await page.click('#detailClose');
    await expect(modal).toBeHidden();
    await page.locator('#studentsBody tr', { hasText: 'Sita' }).locator('button[data-action="view"]').click();
    await page.click('#detailCloseBtn');
    await expect(modal).toBeHidden();
    await page.locator('#studentsBody tr', { hasText: 'Sita' }).locator('button[data-action="view"]').click();
    await page.click('#detailEdit');
    await page.waitForURL(new RegExp('registration\\.html\\?edit=' + ids.sita + '$'));
  });

  test('photos travel as addresses; a stored path is shown only through the program', async ({ page }) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-photo-'));
    const jpegFile = path.join(dir, 'old.jpg');
    fs.writeFileSync(jpegFile, Buffer.from(JPEG.split(',')[1], 'base64'));
    const seeded = [];
    for (const [name, photo] of [
      ['Old Path', jpegFile],
      ['Unc Path', '\\\\evil-host\\share\\a.jpg'],
      ['Net Path', '//evil-host/share/a.jpg'],
      ['Http Path', 'http://evil-host/a.jpg'],
    ])
      seeded.push(await srv.invoke('saveStudent', person(name, { classId: c10, rollNo: '90', photo })));
    const foreign = [];
    page.on('request', (r) => {
      if (!r.url().startsWith(srv.base) && !r.url().startsWith('data:')) foreign.push(r.url());
    });
    let listText = '';
    page.on('response', async (r) => {
      if (r.url().includes('/api/invoke') && r.request().postData().includes('getStudentRegister'))
        listText = await r.text();
    });
    await openRegister(page);
    expect(listText).toContain('"students"');
    expect(listText).not.toContain('data:image');
    expect(listText).not.toContain('evil-host');

    const thumb = (name) => page.locator('#studentsBody tr', { hasText: name }).locator('.thumb');
    await expect(thumb('Ramesh').locator('img')).toHaveAttribute(
      'src',
      new RegExp('^photo/' + ids.ramesh + '\\?v='),
    );
    await expect
      .poll(() =>
        thumb('Ramesh')
          .locator('img')
          .evaluate((i) => i.complete && i.naturalWidth),
      )
      .toBeGreaterThan(0);
    await expect
      .poll(() =>
        thumb('Old Path')
          .locator('img')
          .evaluate((i) => i.complete && i.naturalWidth),
      )
      .toBeGreaterThan(0);
    for (const name of ['Unc Path', 'Net Path', 'Http Path']) await expect(thumb(name)).toHaveText('👤');
    await expect(thumb('Sita')).toHaveText('👤');
    expect(foreign).toEqual([]);
    for (const id of seeded) await srv.invoke('deleteStudent', id);
    fs.rmSync(dir, { recursive: true, force: true });
  });
});

test.describe('photos and other local pages', () => {
  // A page served from another port of this machine is the same site: the browser sends it the
  // program's cookie. It still cannot show (or size) a student's photo; the program's own page can.
  test('student photos do not load into a page of another local port', async ({ page }) => {
    const http = require('http');
    const photo = `${srv.base}/photo/${ids.ramesh}`;
    const other = http.createServer((req, res) => {
      res.setHeader('Content-Type', 'text/html');
      res.end(`<!doctype html><img id="p" src="${photo}">`);
    });
    await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
    try {
      await srv.open(page, 'students.html');
      // Only the other page's asks count: a thumbnail of the register may still be arriving.
      const otherPage = `http://127.0.0.1:${other.address().port}/`;
      const statuses = [];
      page.on('response', (r) => {
        const from = r.request().headers()['referer'] || '';
        if (r.url().startsWith(photo) && from.startsWith(otherPage)) statuses.push(r.status());
      });
      const width = (img) =>
        img.evaluate(
          (i) =>
            new Promise((resolve) => {
              if (i.complete) resolve(i.naturalWidth);
              i.onload = i.onerror = () => resolve(i.naturalWidth);
            }),
        );
      await page.goto(otherPage);
      expect(await width(page.locator('#p'))).toBe(0);
      expect(statuses).toEqual([403]);

      // The program's own pages still show it: the list's thumbnail and the address opened alone.
      await openRegister(page);
      const thumb = page.locator('#studentsBody tr', { hasText: 'Ramesh' }).locator('.thumb img');
      await expect.poll(() => width(thumb)).toBeGreaterThan(0);
      const own = await page.goto(photo);
      expect(own.status()).toBe(200);
    } finally {
      await new Promise((resolve) => other.close(resolve));
    }
  });
});

test.describe('a large register', () => {
  test('draws every row in slices, and a newer filter drops the slices of an older one', async ({
    browser,
  }) => {
    const { startServer } = require('./server');
    const own = await startServer();
    try {
      const cls = await own.invoke('saveClass', { name: 'Class 3' });
      for (let i = 1; i <= 450; i++)
        await own.invoke('saveStudent', person('Kid ' + i, { classId: cls, rollNo: String(451 - i) }));
      const page = await browser.newPage();
      await openPage(page, own, 'students.html');
      await expect(page.locator('#studentsBody tr')).toHaveCount(450);
      const rolls = await page.locator('#studentsBody .student-sub').allTextContents();
      expect(rolls[0]).toBe('Roll: 1');
      expect(rolls[449]).toBe('Roll: 450');
      // All rows, then at once a filter that leaves none: no row of the first draw may come back.
      await page.evaluate(() => {
        const box = document.getElementById('searchBox');
        box.value = '';
        applyFilters();
        box.value = 'no such kid';
        applyFilters();
      });
      // Ten turns of the task queue: any slice still queued from the first draw has run by then.
      await page.evaluate(async () => {
        for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
      });
      await expect(page.locator('#studentsBody')).toContainText('No students found');
      await expect(page.locator('#studentsBody tr')).toHaveCount(1);
      await page.close();
    } finally {
      await own.stop();
    }
  });
});

test.describe('deleting', () => {
  test('asks first, then removes the student and every linked record', async ({ page }) => {
    const victim = await srv.invoke(
      'saveRegistration',
      person('Gone <b>Kid</b>', { classId: c2, rollNo: '50' }),
    );
    const keep = ids.sita;
    for (const sid of [victim, keep]) {
      await srv.invoke('saveMark', { studentId: sid, classId: c2, subjectId: 1 });
      await srv.invoke('savePayment', { studentId: sid, amount: 100, receiptNo: 'RCP-000' + sid });
      await srv.invoke('saveStudentTransportRecord', { studentId: sid, routeId: 1 });
      await srv.invoke('saveTransportPayment', { studentId: sid, amount: 50 });
      await srv.invoke('saveWorkingDay', { studentId: sid, classId: c2 });
    }
    await openRegister(page);
    const before = Number(await page.locator('#countBadge').textContent());
    const row = page.locator('#studentsBody tr', { hasText: 'Gone <b>Kid</b>' });
    await row.locator('button[data-action="delete"]').click();
    const box = confirmBox(page);
    await expect(box).toContainText('Delete student Gone <b>Kid</b>?');
    await expect(box.locator('.confirm-message > b')).toHaveText('Gone <b>Kid</b>');
    await expect(box).toContainText("⚠️ All of the student's marks, fee payments, and transport records");
    await page.click('.confirm-cancel');
    await expect(row).toHaveCount(1);
    expect(await srv.invoke('getStudent', victim)).not.toBeNull();

    await row.locator('button[data-action="delete"]').click();
    await page.click('.confirm-delete');
    await expect(toast(page, 'Gone <b>Kid</b> and all linked data have been deleted')).toBeVisible();
    await expect(row).toHaveCount(0);
    await expect(page.locator('#countBadge')).toHaveText(String(before - 1));
    expect(await srv.invoke('getStudent', victim)).toBeNull();
    const left = {
      marks: await srv.invoke('getMarksByStudent', victim),
      payments: await srv.invoke('getPaymentsByStudent', victim),
      transport: await srv.invoke('getStudentTransportByStudent', victim),
      transportPayments: await srv.invoke('getTransportPaymentsByStudent', victim),
      days: await srv.invoke('getWorkingDaysByStudent', victim),
    };
    expect(left).toEqual({ marks: [], payments: [], transport: [], transportPayments: [], days: [] });
    expect(await srv.invoke('getMarksByStudent', keep)).toHaveLength(1);
    expect(await srv.invoke('getTransportPaymentsByStudent', keep)).toHaveLength(1);
  });

  test('a failed delete says so and leaves the list as it was', async ({ page }) => {
    await openRegister(page);
    const before = await names(page);
    await page.route('**/api/invoke', async (route) => {
      if (route.request().postData().includes('deleteStudentCascade'))
        return route.fulfill({
          status: 500,
          contentType: 'application/json',
          body: '{"error":"disk is full"}',
        });
      return route.continue();
    });
    await page
      .locator('#studentsBody tr', { hasText: 'Sita' })
      .locator('button[data-action="delete"]')
      .click();
    await page.click('.confirm-delete');
    await expect(toast(page, 'There was an error in delete: disk is full')).toBeVisible();
    expect(await names(page)).toEqual(before);
  });
});

test.describe('CSV export', () => {
  test('holds the whole school, byte for byte, whatever the filters', async ({ page }) => {
    await openRegister(page);
    await page.selectOption('#classFilter', String(c10));
    await page.fill('#searchBox', 'alex');
    const download = page.waitForEvent('download');
    await page.click('#exportBtn');
    const file = await download;
    await expect(toast(page, 'CSV exported successfully!')).toBeVisible();
    const today = new Date().toISOString().slice(0, 10);
    expect(file.suggestedFilename()).toBe(`students_${today}.csv`);
    const bytes = fs.readFileSync(await file.path());
    expect(bytes[0]).toBe(0x22); // no byte-order mark
    const all = await srv.invoke('getAllStudents');
    const lines = bytes.toString('utf8').split('\n');
    expect(lines).toHaveLength(all.length + 1);
    expect(lines[0]).toBe(
      '"Roll No","Name","Class","Section","Gender","DOB","Phone","Email","Father","Mother","Address","Admission Date"',
    );
    const markupLine = lines.find((l) => l.includes('Bold'));
    expect(markupLine).toBe(
      '"3","<img src=x onerror=""window.hacked=1""><b>Bold</b>","Class 10","<i>A</i>","Male","01 Jun 2015",' +
        '"9755555555","","<img src=x onerror=""window.hacked=1""><b>Bold</b>","M",' +
        '"<img src=x onerror=""window.hacked=1""><b>Bold</b>","—"',
    );
    expect(lines[lines.length - 1].endsWith('"')).toBe(true);
  });

  test('a small school exports exactly', async ({ browser }) => {
    const { startServer } = require('./server');
    const own = await startServer();
    try {
      const cls = await own.invoke('saveClass', { name: 'Class 1' });
      await own.invoke('saveRegistration', {
        ...person('Ram "Raju" Kumar', { classId: cls, rollNo: '1', section: 'A' }),
        address: '12, Station Road, Kota',
        email: 'p@x.in',
        admissionDate: '2025-04-05',
      });
      await own.invoke('saveStudent', { name: 'No Class', classId: 999, dob: '' });
      const page = await browser.newPage();
      await openPage(page, own, 'students.html');
      const download = page.waitForEvent('download');
      await page.click('#exportBtn');
      const text = fs.readFileSync(await (await download).path(), 'utf8');
      expect(text).toBe(
        '"Roll No","Name","Class","Section","Gender","DOB","Phone","Email","Father","Mother","Address","Admission Date"\n' +
          '"1","Ram ""Raju"" Kumar","Class 1","A","Male","01 Jun 2015","9000000000","p@x.in","F","M",' +
          '"12  Station Road  Kota","05 Apr 2025"\n' +
          '"","No Class","","","","—","","","","","","—"',
      );
      // The class that no longer exists shows "—" in the table.
      await expect(
        page.locator('#studentsBody tr', { hasText: 'No Class' }).locator('.pill-blue').first(),
      ).toHaveText('—');
      await page.close();
    } finally {
      await own.stop();
    }
  });

  test('an empty school shows the empty row and exports the headings', async ({ browser }) => {
    const { startServer } = require('./server');
    const own = await startServer();
    try {
      const page = await browser.newPage();
      await openPage(page, own, 'students.html');
      await expect(page.locator('#studentsBody')).toContainText('No students found');
      await expect(page.locator('#countBadge')).toHaveText('0');
      const download = page.waitForEvent('download');
      await page.click('#exportBtn');
      expect(fs.readFileSync(await (await download).path(), 'utf8')).toBe(
        '"Roll No","Name","Class","Section","Gender","DOB","Phone","Email","Father","Mother","Address","Admission Date"',
      );
      await page.close();
    } finally {
      await own.stop();
    }
  });
});

test.describe('at the window sizes of the program', () => {
  for (const [width, height] of [
    [1280, 800],
    [1024, 650],
  ]) {
    test(`${width} x ${height}: nothing spills sideways (screenshots under the temp folder)`, async ({
      browser,
    }) => {
      const dir = path.join(os.tmpdir(), 'sorvint-shots');
      fs.mkdirSync(dir, { recursive: true });
      const page = await browser.newPage({ viewport: { width, height } });
      const sideways = () => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      await openRegister(page);
      expect(await sideways()).toBeLessThanOrEqual(0);
      await page.screenshot({ path: path.join(dir, `register-${width}.png`) });
      await page
        .locator('#studentsBody tr', { hasText: 'Ramesh' })
        .locator('button[data-action="view"]')
        .click();
      const dialog = page.locator('.detail-modal');
      await expect(dialog).toBeVisible();
      const box = await dialog.boundingBox();
      expect(box.x).toBeGreaterThanOrEqual(0);
      expect(box.y).toBeGreaterThanOrEqual(0);
      expect(box.x + box.width).toBeLessThanOrEqual(width);
      expect(box.y + box.height).toBeLessThanOrEqual(height);
      await page.screenshot({ path: path.join(dir, `particulars-${width}.png`) });
      await openPage(page, srv, 'registration.html?edit=' + ids.ramesh);
      expect(await sideways()).toBeLessThanOrEqual(0);
      await page.screenshot({ path: path.join(dir, `registration-${width}.png`), fullPage: true });
      await page.close();
    });
  }
});
