// The registration form: new and edited students, its checks, the photo, and the blank admission
// form PDF.
const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, toast, confirmBox } = require('./pages');

const srv = useServer(test);

const REQUIRED = {
  name: 'Ramesh Kumar',
  rollNo: '5',
  dob: '2015-06-01',
  phone: '9876543210',
  address: '12, Station Road, Kota',
  fatherName: 'Suresh Kumar',
  motherName: 'Sunita Devi',
};

let classId;
let emptyClassId;

test.beforeAll(async () => {
  classId = await srv.invoke('saveClass', { name: 'Class 5', sections: ['A', 'B'] });
  emptyClassId = await srv.invoke('saveClass', { name: 'Class 1' });
  await srv.invoke('saveRegistration', {
    ...REQUIRED,
    name: 'Existing',
    classId,
    rollNo: '12',
    gender: 'Male',
  });
});

async function openForm(page, query = '') {
  await openPage(page, srv, 'registration.html' + query);
}

async function fillRequired(page, values = {}) {
  const v = { ...REQUIRED, ...values };
  await page.selectOption('#classId', String(v.classId || classId));
  for (const f of ['name', 'rollNo', 'dob', 'phone', 'address', 'fatherName', 'motherName'])
    await page.fill('#' + f, v[f]);
}

async function students() {
  return srv.invoke('getAllStudents');
}

// Clicks an option button by its label, as the clerk does (its round button is hidden).
async function choose(page, name, value) {
  await page.locator(`label.radio-btn:has(input[name="${name}"][value="${value}"])`).click();
}

// An image made in the browser, as the bytes of a file of the given type.
async function imageFile(page, { width, height, type, draw }) {
  const b64 = await page.evaluate(
    ({ width, height, type, draw }) => {
      const c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      const ctx = c.getContext('2d');
      new Function('ctx', 'w', 'h', draw)(ctx, width, height);
      return c.toDataURL(type).split(',')[1];
    },
    { width, height, type, draw },
  );
  return Buffer.from(b64, 'base64');
}

// The colour at (x, y) of a stored photo, with its size.
async function photoPixel(page, dataUrl, points) {
  return page.evaluate(
    async ({ dataUrl, points }) => {
      const img = new Image();
      img.src = dataUrl;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return {
        width: img.naturalWidth,
        height: img.naturalHeight,
        colours: points.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3))),
      };
    },
    { dataUrl, points },
  );
}

function near(colour, expected) {
  return colour.every((c, i) => Math.abs(c - expected[i]) <= 24);
}

test.describe('a new registration', () => {
  test('opens with its presets and counts its progress', async ({ page }) => {
    await openForm(page);
    await expect(page.locator('#formHeading')).toHaveText('New Student Registration');
    await expect(page.locator('#progressValue')).toHaveText('0%');
    await expect(page.locator('#nationality')).toHaveValue('Indian');
    const today = await page.evaluate(() => {
      const d = new Date();
      return (
        d.getFullYear() +
        '-' +
        String(d.getMonth() + 1).padStart(2, '0') +
        '-' +
        String(d.getDate()).padStart(2, '0')
      );
    });
    await expect(page.locator('#admissionDate')).toHaveValue(today);
    await expect(page.locator('input[name="specialAttention"][value="No"]')).toBeChecked();
    await expect(page.locator('#specialDetails')).toBeHidden();
    await expect(page.locator('#classId option').first()).toHaveText('— Select Class —');

    for (const f of ['name', 'phone', 'address', 'fatherName']) await page.fill('#' + f, 'x');
    await page.fill('#motherName', '   '); // blanks do not count
    await choose(page, 'gender', 'Female');
    await expect(page.locator('#progressValue')).toHaveText('56%');
    await expect(page.locator('#progressBar')).toHaveAttribute('style', /width: 56%/);
    await fillRequired(page);
    await expect(page.locator('#progressValue')).toHaveText('100%');
  });

  test('suggests the next roll number without replacing a typed one', async ({ page }) => {
    await openForm(page);
    await page.selectOption('#classId', String(classId));
    await expect(page.locator('#rollNo')).toHaveValue('13');
    await page.selectOption('#classId', String(emptyClassId));
    await expect(page.locator('#rollNo')).toHaveValue('13');
    await page.fill('#rollNo', '');
    await page.selectOption('#classId', String(emptyClassId));
    await expect(page.locator('#rollNo')).toHaveValue('1');
    await page.fill('#rollNo', '7A');
    await page.selectOption('#classId', String(classId));
    await expect(page.locator('#rollNo')).toHaveValue('7A');
  });

  test('saves every field trimmed, once, and returns to the register', async ({ page }) => {
    const before = (await students()).length;
    await openForm(page);
    await fillRequired(page, { name: '  Shriram <i>Verma</i>  ', rollNo: ' 14 ' });
    await choose(page, 'gender', 'Male');
    await page.fill('#section', ' A ');
    await page.fill('#srNo', 'SR/2024/001');
    await page.fill('#email', 'parent@example.in');
    await page.selectOption('#casteCategory', 'OBC');
    await page.selectOption('#fatherEdu', 'Graduate');
    await page.selectOption('#motherEdu', '12th Pass');
    await page.selectOption('#bloodGroup', 'AB+');
    await page.selectOption('#healthCondition', 'Good');
    await choose(page, 'specialAttention', 'Yes');
    await expect(page.locator('#specialDetails')).toBeVisible();
    await page.fill('#specialDetails', 'Needs a front seat');
    await choose(page, 'specialAttention', 'No');
    await expect(page.locator('#specialDetails')).toBeHidden();
    // Two quick clicks write one record.
    await page.locator('#submitBtn').dblclick();
    await expect(toast(page, 'Student registered successfully!')).toBeVisible();
    await expect(page.locator('#submitBtn')).toBeDisabled();
    await expect(page.locator('#submitBtn')).toHaveText('⏳ Saving...');
    await page.waitForURL(/students\.html/);
    const all = await students();
    expect(all.length).toBe(before + 1);
    const s = all[all.length - 1];
    expect(s).toMatchObject({
      name: 'Shriram <i>Verma</i>',
      classId,
      section: 'A',
      rollNo: '14',
      gender: 'Male',
      nationality: 'Indian',
      casteCategory: 'OBC',
      fatherEdu: 'Graduate',
      motherEdu: '12th Pass',
      bloodGroup: 'AB+',
      specialAttention: 'No',
      specialDetails: 'Needs a front seat',
      photo: '',
      aadhar: '',
      tcNo: '',
    });
    expect(s.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(s.updatedAt).toBeUndefined();
  });

  test('refuses blanks, a malformed e-mail and a missing gender, writing nothing', async ({ page }) => {
    const before = (await students()).length;
    await openForm(page);
    await fillRequired(page, { name: '   ' });
    await choose(page, 'gender', 'Male');
    await page.click('#submitBtn');
    await expect(page.locator('#name')).toBeFocused();
    expect(await page.locator('#name').evaluate((e) => e.validity.valueMissing)).toBe(true);

    await page.fill('#name', 'Asha');
    await page.fill('#email', 'not-an-address');
    await page.click('#submitBtn');
    await expect(page.locator('#email')).toBeFocused();

    await page.fill('#email', '');
    await page.locator('input[name="gender"][value="Male"]').evaluate((r) => (r.checked = false));
    await page.click('#submitBtn');
    await expect(toast(page, 'Please select gender')).toBeVisible();
    await expect(toast(page, 'Please select gender')).toHaveCount(1);
    expect((await students()).length).toBe(before);
    await expect(page.locator('#name')).toHaveValue('Asha');
  });

  test('an over-long field is refused with its limit, never cut short', async ({ page }) => {
    const before = (await students()).length;
    await openForm(page);
    for (const f of ['name', 'phone', 'aadhar', 'rollNo', 'section'])
      await expect(page.locator('#' + f)).not.toHaveAttribute('maxlength');
    await fillRequired(page);
    await choose(page, 'gender', 'Other');
    // Typed text stays whole; the save points to the field and names its limit.
    for (const [field, value, message] of [
      ['aadhar', '1234 5678 9012 3456', 'Aadhar No. is too long (at most 14 characters)'],
      ['phone', '+91 98290 12345 678', 'Parent Phone is too long (at most 16 characters)'],
      ['name', 'x'.repeat(101), 'Full Name is too long (at most 100 characters)'],
      ['rollNo', '1'.repeat(21), 'Roll No. is too long (at most 20 characters)'],
      ['section', 'Section '.repeat(3), 'Section is too long (at most 20 characters)'],
    ]) {
      await page.fill('#' + field, value);
      await expect(page.locator('#' + field)).toHaveValue(value);
      await page.click('#submitBtn');
      await expect(page.locator('#' + field)).toBeFocused();
      expect(await page.locator('#' + field).evaluate((e) => e.validationMessage)).toBe(message);
      const fine = { name: 'Asha', phone: '9876543210', rollNo: '4' };
      await page.fill('#' + field, fine[field] || '');
    }
    expect((await students()).length).toBe(before);
    // The engine holds the same limit for anything that reaches it.
    await expect(
      srv.invoke('saveRegistration', { ...REQUIRED, classId, gender: 'Male', name: 'x'.repeat(101) }),
    ).rejects.toThrow('Full Name is too long (at most 100 characters)');
  });

  test('a class deleted meanwhile is a clear error and the form stays usable', async ({ page }) => {
    const gone = await srv.invoke('saveClass', { name: 'Class 9' });
    await openForm(page);
    await fillRequired(page, { classId: gone });
    await choose(page, 'gender', 'Male');
    await srv.invoke('deleteClass', gone);
    await page.click('#submitBtn');
    await expect(toast(page, 'Error: The chosen class no longer exists')).toBeVisible();
    await expect(page.locator('#submitBtn')).toBeEnabled();
    await expect(page.locator('#name')).toHaveValue(REQUIRED.name);
  });
});

test.describe('the photo', () => {
  test('is the centred square on white, 500 x 500 JPEG, whatever the file type', async ({ page }) => {
    await openForm(page);
    // 1200 x 800: red bands outside the centred square; inside it the top half transparent.
    const draw = `ctx.fillStyle = '#ff0000'; ctx.fillRect(0, 0, w, h);
      ctx.clearRect(200, 0, 800, 400); ctx.fillStyle = '#00a000'; ctx.fillRect(200, 400, 800, 400);`;
    for (const [type, ext] of [
      ['image/png', 'png'],
      ['image/webp', 'webp'],
    ]) {
      const bytes = await imageFile(page, { width: 1200, height: 800, type, draw });
      const chooser = page.waitForEvent('filechooser');
      await page.click('#photoZone');
      await (await chooser).setFiles({ name: 'wide.' + ext, mimeType: type, buffer: bytes });
      await expect(page.locator('#photoHint')).toHaveText('wide.' + ext);
      await expect(page.locator('#photoPreview')).toBeVisible();
      await expect(page.locator('#photoSign')).toBeHidden();
      const src = await page.locator('#photoPreview').getAttribute('src');
      expect(src.startsWith('data:image/jpeg;base64,')).toBe(true);
      const p = await photoPixel(page, src, [
        [5, 5],
        [250, 100],
        [495, 120],
        [5, 400],
        [495, 495],
      ]);
      expect(p.width).toBe(500);
      expect(p.height).toBe(500);
      expect(near(p.colours[0], [255, 255, 255])).toBe(true); // transparent became white, not black
      expect(near(p.colours[1], [255, 255, 255])).toBe(true);
      expect(near(p.colours[2], [255, 255, 255])).toBe(true);
      expect(near(p.colours[3], [0, 160, 0])).toBe(true); // no red: the bands were cut off
      expect(near(p.colours[4], [0, 160, 0])).toBe(true);
    }
  });

  test("takes a phone camera's file of several megabytes, and refuses a file that is no image", async ({
    page,
  }) => {
    await openForm(page);
    const png = await imageFile(page, {
      width: 40,
      height: 40,
      type: 'image/png',
      draw: "ctx.fillStyle = '#3050f0'; ctx.fillRect(0, 0, w, h);",
    });
    // Only the stored 500 x 500 result counts against the limit, not the chosen file.
    await page.setInputFiles('#photoInput', {
      name: 'IMG_20250405.png',
      mimeType: 'image/png',
      buffer: Buffer.concat([png, Buffer.alloc(6 * 1024 * 1024)]),
    });
    await expect(page.locator('#photoHint')).toHaveText('IMG_20250405.png');
    const kept = await page.locator('#photoPreview').getAttribute('src');
    expect(kept.length).toBeLessThan(100000);
    await expect(page.locator('.toast')).toHaveCount(0);

    await page.setInputFiles('#photoInput', {
      name: 'notes <b>x</b>.png',
      mimeType: 'image/png',
      buffer: Buffer.from('just some text, not a picture'),
    });
    await expect(toast(page, '“notes <b>x</b>.png” is not a picture that can be read.')).toBeVisible();
    await expect(page.locator('#photoHint')).toHaveText('IMG_20250405.png');
    expect(await page.locator('#photoPreview').getAttribute('src')).toBe(kept);

    // The chosen photo is what is stored.
    await fillRequired(page, { name: 'Photo Kid' });
    await choose(page, 'gender', 'Female');
    await page.click('#submitBtn');
    await page.waitForURL(/students\.html/);
    const s = (await students()).find((x) => x.name === 'Photo Kid');
    const whole = await srv.invoke('getStudent', s.id);
    expect(whole.photo).toBe(kept);
  });
});

test.describe('editing', () => {
  async function seedStudent(extra = {}) {
    const id = await srv.invoke('saveRegistration', {
      ...REQUIRED,
      name: 'Edit Me',
      classId,
      gender: 'Female',
      fatherEdu: 'Graduate',
      specialAttention: 'Yes',
      specialDetails: 'Hearing aid',
      photo:
        'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////////////////////////////////////////////wgALCAABAAEBAREA/8QAFBABAAAAAAAAAAAAAAAAAAAAAP/aAAgBAQABPxA=',
      ...extra,
    });
    const rec = await srv.invoke('getStudent', id);
    // Fields the form does not know, as promotion writes them.
    await srv.invoke('saveStudent', {
      ...rec,
      prevClassId: 3,
      prevClass: 'Class 4',
      promotedFrom: 'Class 4',
      promotedTo: 'Class 5',
      promotedAt: '2025-04-01T10:00:00.000Z',
      session: '2025-26',
      customNote: 'kept',
    });
    return srv.invoke('getStudent', id);
  }

  test('loads the student, and a save keeps every field the form does not know', async ({ page }) => {
    const before = await seedStudent();
    await openForm(page, '?edit=' + before.id);
    await expect(page.locator('#formHeading')).toHaveText('Edit Student');
    await expect(page.locator('#submitBtn')).toHaveText('💾 Update Registration');
    await expect(page.locator('#name')).toHaveValue('Edit Me');
    await expect(page.locator('#classId')).toHaveValue(String(classId));
    await expect(page.locator('#fatherEdu')).toHaveValue('Graduate');
    await expect(page.locator('input[name="gender"][value="Female"]')).toBeChecked();
    await expect(page.locator('#specialDetails')).toBeVisible();
    await expect(page.locator('#photoHint')).toHaveText('Photo saved ✓');
    await expect(page.locator('#progressValue')).toHaveText('100%');

    await page.fill('#name', 'Edited Name');
    await page.click('#submitBtn');
    await expect(toast(page, 'Student updated successfully!')).toBeVisible();
    await page.waitForURL(/students\.html/);
    const after = await srv.invoke('getStudent', before.id);
    expect(after.name).toBe('Edited Name');
    for (const f of [
      'createdAt',
      'photo',
      'prevClassId',
      'prevClass',
      'promotedFrom',
      'promotedTo',
      'promotedAt',
      'session',
      'customNote',
    ])
      expect(after[f]).toEqual(before[f]);
    expect(after.updatedAt).toMatch(/^\d{4}-\d\d-\d\dT/);
  });

  test('reset while editing, then save, adds a new student and leaves the edited one', async ({ page }) => {
    const before = await seedStudent({ name: 'Left Alone' });
    const count = (await students()).length;
    await openForm(page, '?edit=' + before.id);
    await expect(page.locator('#name')).toHaveValue('Left Alone');
    await page.click('#resetBtn');
    await expect(page.locator('#formHeading')).toHaveText('New Student Registration');
    await expect(page.locator('#name')).toHaveValue('');
    await expect(page.locator('#nationality')).toHaveValue('Indian');
    await expect(page.locator('#photoSign')).toBeVisible();
    await expect(page.locator('#progressValue')).toHaveText('0%');
    await fillRequired(page, { name: 'Brand New' });
    await choose(page, 'gender', 'Male');
    await page.click('#submitBtn');
    await page.waitForURL(/students\.html/);
    expect((await students()).length).toBe(count + 1);
    expect(await srv.invoke('getStudent', before.id)).toEqual(before);
  });

  test('reset with entries typed asks first in plain words; Cancel keeps them, Clear empties the form', async ({
    page,
  }) => {
    await openForm(page);
    await page.fill('#name', 'Half Typed');
    await page.click('#resetBtn');
    const box = confirmBox(page);
    await expect(box.locator('.confirm-message b')).toHaveText('Clear the form?');
    await expect(box.locator('.confirm-message')).toHaveText(
      'Clear the form?The entries typed so far are not saved and will be lost.',
    );
    await box.locator('.confirm-cancel').click();
    await expect(box).toHaveCount(0);
    await expect(page.locator('#name')).toHaveValue('Half Typed');
    await page.click('#resetTopBtn');
    await box.locator('.confirm-accept').click();
    await expect(page.locator('#name')).toHaveValue('');
  });

  test('an address naming no student opens the empty form with a clear error', async ({ page }) => {
    const count = (await students()).length;
    for (const [query, message] of [
      ['?edit=99999', 'No student with id 99999 was found.'],
      ['?edit=abc', '“abc” is not a student number.'],
      ['?edit=0', '“0” is not a student number.'],
      ['?edit=-3', '“-3” is not a student number.'],
      ['?edit=%3Cb%3E1%3C%2Fb%3E', '“<b>1</b>” is not a student number.'],
    ]) {
      await openForm(page, query);
      await expect(toast(page, message)).toBeVisible();
      await expect(page.locator('#formHeading')).toHaveText('New Student Registration');
      await expect(page.locator('#name')).toHaveValue('');
    }
    expect((await students()).length).toBe(count);
  });
});

test.describe('the blank admission form', () => {
  function pdfFacts(file) {
    const info = execFileSync('pdfinfo', [file]).toString();
    const out = path.join(path.dirname(file), 'page');
    execFileSync('pdftoppm', ['-r', '30', '-singlefile', file, out]);
    const ppm = fs.readFileSync(out + '.ppm');
    // Binary PPM: "P6\n<w> <h>\n255\n" then RGB bytes.
    const header = ppm.toString('latin1', 0, 40).split(/\s+/);
    const width = Number(header[1]);
    const height = Number(header[2]);
    const offset = ppm.toString('latin1', 0, 40).indexOf('255') + 4;
    const pixel = (x, y) =>
      Array.from(ppm.subarray(offset + (y * width + x) * 3, offset + (y * width + x) * 3 + 3));
    return { info, width, height, pixel };
  }

  test('is one A4 page in the chosen colour, named after the school', async ({ page }) => {
    await srv.invoke('saveSchoolInfo', {
      name: 'Green  Valley <b>School</b>',
      address: '12, Station Road, Kota',
      contact1: '9876543210',
    });
    await openForm(page);
    // What the renderer is given: school values as text, never markup.
    await page.evaluate(() => {
      const render = window.html2canvas;
      window.html2canvas = function (el, opts) {
        window.renderedForm = {
          school: el.querySelector('.school-name').textContent,
          bold: el.querySelectorAll('.school-title b').length,
          width: el.getBoundingClientRect().width,
          background: opts.backgroundColor,
        };
        return render(el, opts);
      };
    });
    await page.click('#admissionFormBtn');
    await expect(page.locator('#admissionModal')).toBeVisible();
    await expect(page.locator('.swatch.chosen .swatch-name')).toHaveText('White');
    await page.locator('.swatch', { hasText: 'Mint' }).click();
    await expect(page.locator('.swatch.chosen .swatch-name')).toHaveText('Mint');
    await expect(page.locator('.swatch.chosen .swatch-chip')).toHaveCSS(
      'border-top-color',
      'rgb(15, 76, 117)',
    );
    const download = page.waitForEvent('download');
    await page.click('#admissionDownload');
    await expect(page.locator('#admissionModal')).toBeHidden();
    const file = await download;
    // Runs of blanks become one underscore; the browser itself turns characters no file name may
    // hold into underscores.
    expect(file.suggestedFilename()).toBe('AdmissionForm_Green_Valley__b_School__b_.pdf');
    expect(await page.evaluate(() => admissionFileName('Green Valley \t School'))).toBe(
      'AdmissionForm_Green_Valley_School.pdf',
    );
    await expect(toast(page, '✅ PDF has been downloaded!')).toBeVisible();
    await expect(page.locator('.document-holder')).toHaveCount(0);
    expect(await page.evaluate(() => window.renderedForm)).toEqual({
      school: 'GREEN  VALLEY <B>SCHOOL</B>',
      bold: 0,
      width: 794,
      background: '#edf7ed',
    });

    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-admission-'));
    const pdf = path.join(dir, 'form.pdf');
    await file.saveAs(pdf);
    expect(fs.readFileSync(pdf).subarray(0, 5).toString()).toBe('%PDF-');
    const facts = pdfFacts(pdf);
    expect(facts.info).toMatch(/Pages:\s+1\n/);
    expect(facts.info).toMatch(/Page size:\s+595\.\d+ x 84[12]\.\d+ pts \(A4\)/);
    // 10 mm of white margin, then the form on its mint ground.
    expect(near(facts.pixel(3, 3), [255, 255, 255])).toBe(true);
    expect(
      near(facts.pixel(Math.round(facts.width * 0.06), Math.round(facts.height * 0.5)), [237, 247, 237]),
    ).toBe(true);
    fs.copyFileSync(path.join(dir, 'page.ppm'), path.join(os.tmpdir(), 'sorvint-admission-form.ppm'));
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('is drawn from the engine document, record text staying text', async ({ page }) => {
    const name = '<b>x</b> & "y"';
    await srv.invoke('saveSchoolInfo', { name, address: '<i>Kota</i>' });
    const doc = await srv.invoke('getAdmissionFormDocument', '#fff9e6');
    expect(doc.fileName).toBe('AdmissionForm_<b>x</b>_&_"y".pdf');
    expect(doc.html).toContain('&lt;B&gt;X&lt;/B&gt; &amp; &quot;Y&quot;');
    await openForm(page);
    await page.evaluate(() => {
      const render = window.html2canvas;
      window.drawn = [];
      window.html2canvas = function (el, opts) {
        window.drawn.push({
          ownDocument: el.ownerDocument !== document,
          title: el.ownerDocument.title,
          school: el.querySelector('.school-name').textContent,
          address: el.querySelector('.school-address').textContent,
          markup: el.querySelectorAll('.school-title b, .school-title i').length,
        });
        return render(el, opts);
      };
    });
    await page.click('#admissionFormBtn');
    await page.locator('.swatch', { hasText: 'Cream' }).click();
    const download = page.waitForEvent('download');
    await page.click('#admissionDownload');
    const file = await download;
    expect(file.suggestedFilename()).toBe('AdmissionForm__b_x__b__&__y_.pdf');
    expect(await page.evaluate(() => window.drawn)).toEqual([
      {
        ownDocument: true,
        title: 'Student Admission Form - ' + name,
        school: '<B>X</B> & "Y"',
        address: '<i>Kota</i>',
        markup: 0,
      },
    ]);
    await expect(page.locator('.document-holder')).toHaveCount(0);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-admission-'));
    const pdf = path.join(dir, 'form.pdf');
    await file.saveAs(pdf);
    const facts = pdfFacts(pdf);
    expect(facts.info).toMatch(/Pages:\s+1\n/);
    expect(facts.info).toMatch(/Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)/);
    expect(
      near(facts.pixel(Math.round(facts.width * 0.06), Math.round(facts.height * 0.5)), [255, 249, 230]),
    ).toBe(true);
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('without a school profile it reads "School Name"', async ({ page }) => {
    await srv.invoke('dbClear', 'school');
    await openForm(page);
    await page.click('#admissionFormBtn');
    await page.click('#admissionCancel');
    await expect(page.locator('#admissionModal')).toBeHidden();
    await page.click('#admissionFormBtn');
    const download = page.waitForEvent('download');
    await page.click('#admissionDownload');
    expect((await download).suggestedFilename()).toBe('AdmissionForm_School_Name.pdf');
  });
});
