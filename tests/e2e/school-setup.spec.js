// The school profile page: first start, refusals, images, saving.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });

// Makes an image file in the page: a w x h picture of the given type, optionally padded to `size`
// bytes (decoders stop at the image's end, so padding keeps it an image of that file size).
async function makeImage(page, { w, h, type, size, transparent }) {
  const b64 = await page.evaluate(
    async ({ w, h, type, transparent }) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d');
      if (!transparent) {
        ctx.fillStyle = '#0f4c75';
        ctx.fillRect(0, 0, w, h);
      }
      ctx.fillStyle = '#e67e22';
      ctx.fillRect(w / 4, h / 4, w / 2, h / 2);
      const blob = await new Promise((r) => c.toBlob(r, type, 0.9));
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let s = '';
      bytes.forEach((b) => (s += String.fromCharCode(b)));
      return btoa(s);
    },
    { w, h, type, transparent },
  );
  let buffer = Buffer.from(b64, 'base64');
  if (size) {
    expect(buffer.length).toBeLessThanOrEqual(size);
    buffer = Buffer.concat([buffer, Buffer.alloc(size - buffer.length)]);
  }
  const ext = type.split('/')[1];
  return { name: 'image.' + ext, mimeType: type, buffer };
}

// Size and a corner pixel of a stored image.
async function describeImage(page, dataUrl) {
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const p = ctx.getImageData(0, 0, 1, 1).data;
    return {
      w: img.naturalWidth,
      h: img.naturalHeight,
      corner: [p[0], p[1], p[2], p[3]],
      type: src.split(';')[0],
    };
  }, dataUrl);
}

async function openSetup(page) {
  await openPage(page, srv, 'school-setup.html');
}

test('first start goes to the profile page, and back does not return to the dashboard', async ({ page }) => {
  await srv.open(page, 'logo.png');
  await page.goto(srv.url('index.html'));
  await page.waitForURL(/\/school-setup\.html$/);
  await expect(page).toHaveTitle('School Setup — Sorvint');
  await expect(page.locator('#saveText')).toHaveText('Save & Continue');
  await page.goBack();
  expect(page.url()).toContain('/logo.png');
});

test('refusals show their message and leave the form as typed', async ({ page }) => {
  await openSetup(page);
  await page.fill('#name', '   ');
  await page.fill('#address', 'Station Road\nJaipur');
  await page.fill('#contact1', '+91 98290 12345 6789');
  await page.fill('#email', 'office@school.in');
  await page.click('#saveBtn');
  const msg = page.locator('#msgBox');
  await expect(msg).toHaveText('Name, Address and Contact are required');
  await expect(msg).toHaveClass(/error/);
  await expect(page.locator('#name')).toHaveValue('   ');
  await expect(page.locator('#address')).toHaveValue('Station Road\nJaipur');
  // A number is never cut short as it is typed; one too long is refused with its limit.
  await expect(page.locator('#contact1')).toHaveValue('+91 98290 12345 6789');
  await expect(page.locator('#saveBtn')).toBeEnabled();
  expect(await srv.invoke('loadSchoolInfo')).toBeNull();
  await page.fill('#name', 'Long Number School');
  await page.click('#saveBtn');
  await expect(msg).toHaveText('Error: Primary Contact is too long (at most 16 characters)');
  await expect(page.locator('#saveBtn')).toBeEnabled();
  expect(await srv.invoke('loadSchoolInfo')).toBeNull();
  await page.fill('#name', '   ');

  // A logo of exactly 500 KB is taken; one byte more is refused and the held one stays.
  await page.setInputFiles(
    '#logoFile',
    await makeImage(page, { w: 40, h: 40, type: 'image/png', size: 512001 }),
  );
  await expect(msg).toHaveText('File too large! Max 500KB.');
  await expect(page.locator('#logoPreview')).toBeHidden();
  await page.setInputFiles(
    '#logoFile',
    await makeImage(page, { w: 40, h: 40, type: 'image/png', size: 512000 }),
  );
  await expect(page.locator('#logoDone')).toBeVisible();
  await expect(page.locator('#logoIcon')).toBeHidden();
  const held = await page.locator('#logoPreview').getAttribute('src');
  await page.setInputFiles(
    '#logoFile',
    await makeImage(page, { w: 40, h: 40, type: 'image/png', size: 600000 }),
  );
  await expect(msg).toHaveText('File too large! Max 500KB.');
  expect(await page.locator('#logoPreview').getAttribute('src')).toBe(held);

  // Signatures: PNG only, at most 50 KB.
  await page.setInputFiles(
    '#signFile',
    await makeImage(page, { w: 60, h: 30, type: 'image/jpeg', size: 10240 }),
  );
  await expect(msg).toHaveText('Only PNG files allowed!');
  await page.setInputFiles(
    '#signFile',
    await makeImage(page, { w: 60, h: 30, type: 'image/png', size: 51201 }),
  );
  await expect(msg).toHaveText('Signature file too large! Max 50KB.');
  await expect(page.locator('#signPreview')).toBeHidden();
  await expect(page.locator('#name')).toHaveValue('   ');
});

test('logos are re-encoded 80 high in their own shape: PNG stays PNG, others become JPEG on white', async ({
  page,
}) => {
  await openSetup(page);
  await page.fill('#name', 'Logo School');
  await page.fill('#address', 'Jaipur');
  await page.fill('#contact1', '9876543210');

  await page.setInputFiles(
    '#logoFile',
    await makeImage(page, { w: 300, h: 100, type: 'image/png', transparent: true }),
  );
  await expect(page.locator('#logoDone')).toBeVisible();
  let logo = await page.locator('#logoPreview').getAttribute('src');
  // A wide logo stays wide.
  expect(await describeImage(page, logo)).toEqual({
    w: 240,
    h: 80,
    corner: [0, 0, 0, 0],
    type: 'data:image/png',
  });

  // A transparent WebP: its see-through corner turns white, not black.
  await page.setInputFiles(
    '#logoFile',
    await makeImage(page, { w: 120, h: 120, type: 'image/webp', transparent: true }),
  );
  await expect
    .poll(async () => (await page.locator('#logoPreview').getAttribute('src')).slice(0, 15))
    .toBe('data:image/jpeg');
  logo = await page.locator('#logoPreview').getAttribute('src');
  const d = await describeImage(page, logo);
  expect([d.w, d.h]).toEqual([80, 80]);
  expect(d.corner.slice(0, 3).every((v) => v > 245)).toBe(true);

  // The signature is kept byte for byte.
  const sign = await makeImage(page, { w: 60, h: 30, type: 'image/png', size: 51200 });
  await page.setInputFiles('#signFile', sign);
  await expect(page.locator('#signDone')).toBeVisible();
  await page.click('#saveBtn');
  await page.waitForURL(/\/index\.html$/);
  const stored = await srv.invoke('loadSchoolInfo');
  expect(stored.logo).toBe(logo);
  expect(stored.directorSign).toBe('data:image/png;base64,' + sign.buffer.toString('base64'));
});

test('saving twice keeps one record; the old contact field becomes contact1', async ({ page }) => {
  await srv.invoke('dbClear', 'school');
  await srv.invoke('saveSchoolInfo', {
    name: 'Old <b>School</b>',
    address: 'Ajmer',
    contact: '9000000001',
    extra: 1,
  });
  const before = await srv.invoke('dbGetAll', 'school');
  await openSetup(page);
  await expect(page.locator('#name')).toHaveValue('Old <b>School</b>');
  await expect(page.locator('#contact1')).toHaveValue('9000000001');
  await expect(page.locator('#saveText')).toHaveText('Update & Continue');
  await page.click('#saveBtn');
  await expect(page.locator('#msgBox')).toHaveText('✅ Setup saved successfully! Redirecting...');
  await expect(page.locator('#msgBox')).toHaveClass(/success/);
  await expect(page.locator('#saveBtn')).toBeDisabled();
  await page.waitForURL(/\/index\.html$/);
  const first = await srv.invoke('loadSchoolInfo');
  expect(first.contact1).toBe('9000000001');
  expect(first).not.toHaveProperty('contact');
  expect(first).not.toHaveProperty('extra');

  await openSetup(page);
  await page.fill('#name', '  Second Name ');
  await page.click('#saveBtn');
  await page.waitForURL(/\/index\.html$/);
  const all = await srv.invoke('dbGetAll', 'school');
  expect(all).toHaveLength(1);
  expect(all[0].id).toBe(before[0].id);
  expect(all[0].name).toBe('Second Name');
  expect(all[0].setupDate > first.setupDate).toBe(true);
});

test('a failed save names the error and gives the button back', async ({ page }) => {
  await openSetup(page);
  let calls = 0;
  await page.route('**/api/invoke', async (route) => {
    if (JSON.parse(route.request().postData()).command !== 'saveSchoolSetup') return route.continue();
    calls++;
    await route.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"disk is full"}' });
  });
  await page.fill('#name', 'Fails');
  await page.locator('#saveBtn').dblclick();
  await expect(page.locator('#msgBox')).toHaveText('Error: disk is full');
  await expect(page.locator('#saveBtn')).toBeEnabled();
  await expect(page.locator('#saveText')).toHaveText('Save & Continue');
  await expect(page.locator('#name')).toHaveValue('Fails');
  expect(calls).toBe(1);
});

test('the page looks finished at 1280 x 800 and at 1024 x 650', async ({ page }) => {
  await openSetup(page);
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(overflow).toBeLessThanOrEqual(0);
    await page.screenshot({ path: test.info().outputPath(`sorvint-school-setup-${w}.png`), fullPage: true });
  }
});
