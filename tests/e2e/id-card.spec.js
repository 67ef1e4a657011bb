const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const { useServer } = require('./server');
const { openPage, toast } = require('./pages');
const { drawImages, SCHOOL, seedClass } = require('./id_card_seed');

const srv = useServer(test);

test.describe.configure({ mode: 'serial' });

let images;
const classes = {};

test.beforeAll(async ({ browser }) => {
  const page = await browser.newPage();
  await srv.open(page, 'school-setup.html');
  images = await drawImages(page, 13);
  await page.close();
  await srv.invoke('saveSchoolInfo', Object.assign({ logo: images.logo, directorSign: images.sign }, SCHOOL));
  classes.nine = await seedClass(srv, 'Class 5', 9, images);
  classes.seven = await seedClass(srv, 'Class 6', 7, images);
  classes.thirteen = await seedClass(srv, 'Class 7', 13, images);
  classes.empty = await srv.invoke('saveClass', { name: 'Class 8' });
  classes.odd = await seedClass(srv, 'Class 9/A: "Rose"', 1, null);
});

async function openCards(page) {
  await openPage(page, srv, 'id-card.html');
}

// Chooses the design (when given) and the class, and waits for that class's cards in that design.
async function choose(page, classId, design) {
  if (design) await page.locator('.layout-chips .radio-btn', { hasText: design }).click();
  await page.selectOption('#cls', String(classId));
  const shown = design ? '.idc-' + design.toLowerCase() : '.idc-card';
  const count = (await srv.invoke('getLetterStudents', classId)).length;
  await expect(page.locator('#cardsGrid ' + shown)).toHaveCount(count);
}

// Every image the PDF writer places, with its page.
async function watchPdfImages(page) {
  await page.evaluate(() => {
    window.placed = [];
    const api = window.jspdf.jsPDF.API;
    const real = api.addImage;
    api.addImage = function (data, format, x, y, w, h) {
      window.placed.push({ page: this.getNumberOfPages(), x: x, y: y, w: w, h: h });
      return real.apply(this, arguments);
    };
  });
}

function pdfPages(file, stem) {
  const info = execFileSync('pdfinfo', [file]).toString();
  execFileSync('pdftoppm', ['-r', '60', '-png', file, test.info().outputPath(stem)]);
  return {
    pages: Number(/Pages:\s+(\d+)/.exec(info)[1]),
    size: /Page size:\s+([\d.]+ x [\d.]+)/.exec(info)[1],
  };
}

test('opens on the message with the current session and the first choices', async ({ page }) => {
  await openCards(page);
  const now = new Date();
  const start = now.getMonth() >= 3 ? now.getFullYear() : now.getFullYear() - 1;
  await expect(page.locator('#session')).toHaveValue(
    start + '-' + String((start + 1) % 100).padStart(2, '0'),
  );
  await expect(page.locator('#designation')).toHaveValue('Director');
  await expect(page.locator('.layout-chips .radio-btn.checked')).toHaveText('Classic');
  await expect(page.locator('#messageTitle')).toHaveText('Select a class to preview ID cards');
  await page.selectOption('#cls', String(classes.empty));
  await expect(page.locator('#messageTitle')).toHaveText('There is no student in this class.');
  await expect(page.locator('#messageText')).toHaveText('First, register the students');
});

test.describe('the A4 PDF', () => {
  const cases = [
    { design: 'Classic', cls: 'nine', perPage: [8, 1], columns: 2, slot: [95, 67.25] },
    { design: 'Portrait', cls: 'seven', perPage: [6, 1], columns: 3, slot: [62, 138.5] },
    { design: 'Modern', cls: 'thirteen', perPage: [6, 6, 1], columns: 2, slot: [95, 91] },
  ];
  for (const c of cases) {
    test(`${c.design}: ${c.perPage.join(' + ')} cards on their pages, in roll order`, async ({ page }) => {
      await openCards(page);
      await choose(page, classes[c.cls], c.design);
      const names = await page.locator('#cardsGrid .idc-name').allTextContents();
      const rolls = names.length;
      expect(rolls).toBe(c.perPage.reduce((a, b) => a + b, 0));
      // Roll numbers 1, 2, ..., 10, ... (saved in the reverse order).
      const expected = await srv.invoke('getLetterStudents', classes[c.cls]);
      expect(names).toEqual(expected.map((s) => s.name.toUpperCase()));
      expect(expected.slice(0, 3).map((s) => s.rollNo)).toEqual(['1', '2', '3']);
      if (rolls >= 10) expect(expected[9].rollNo).toBe('10');

      await watchPdfImages(page);
      const download = page.waitForEvent('download');
      await page.click('#pdfBtn');
      await expect(page.locator('#pdfCover')).toBeVisible();
      const file = await download;
      await expect(toast(page, 'PDF download successfully!', 'success')).toBeVisible();
      await expect(page.locator('#pdfCover')).toBeHidden();
      expect(file.suggestedFilename()).toBe(
        'ID_Cards_' + (await page.locator('#cls option:checked').textContent()) + '.pdf',
      );
      await expect(page.locator('#pdfProgress')).toHaveText(rolls + ' / ' + rolls);

      const placed = await page.evaluate(() => window.placed);
      const perPage = c.perPage[0];
      const [sw, sh] = c.slot;
      placed.forEach((p, i) => {
        const slot = i % perPage;
        const col = slot % c.columns;
        const row = Math.floor(slot / c.columns);
        expect(p.page).toBe(Math.floor(i / perPage) + 1);
        expect(p.w).toBeLessThanOrEqual(sw + 1e-6);
        expect(p.h).toBeLessThanOrEqual(sh + 1e-6);
        expect(p.x).toBeCloseTo(8 + col * (sw + 4) + (sw - p.w) / 2, 3);
        expect(p.y).toBeCloseTo(8 + row * (sh + 4), 3);
      });
      const saved = test.info().outputPath('cards-' + c.design + '.pdf');
      await file.saveAs(saved);
      const facts = pdfPages(saved, 'pdf-' + c.design);
      expect(facts.pages).toBe(c.perPage.length);
      expect(facts.size).toMatch(/^595\.\d+ x 841\.89$/);
    });
  }
});

test("a sheet's own outer shadow stays out of its PDF image; a shadow cast inwards stays in", async ({
  page,
}) => {
  await openCards(page);
  const cases = [
    // [the sheet's shadow, whether the image is dark 3 px inside its left edge]
    ['0 4px 14px rgba(0, 0, 0, 0.5)', false],
    ['inset 0 0 0 12px #000', true],
  ];
  for (const [shadow, dark] of cases) {
    const got = await page.evaluate(async (shadow) => {
      let placed = null;
      const add = window.jspdf.jsPDF.API.addImage;
      window.jspdf.jsPDF.API.addImage = function (data) {
        placed = data;
        return add.apply(this, arguments);
      };
      try {
        const html = `<div class="sheet" style="width:200px;height:100px;margin:20px;background:#fff;box-shadow:${shadow}"></div>`;
        await window.documentPdf({ html, fileName: 'x.pdf' }, { scale: 1 });
      } finally {
        window.jspdf.jsPDF.API.addImage = add;
      }
      const img = new Image();
      img.src = placed;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.width;
      canvas.height = img.height;
      const g = canvas.getContext('2d');
      g.drawImage(img, 0, 0);
      return {
        size: [img.width, img.height],
        edge: Array.from(g.getImageData(3, 50, 1, 1).data.slice(0, 3)),
      };
    }, shadow);
    expect(got.size).toEqual([200, 100]);
    if (dark) expect(Math.max(...got.edge)).toBeLessThan(60);
    else expect(Math.min(...got.edge)).toBeGreaterThan(245);
  }
});

test('the print sheet opens in its own window, prints itself once loaded and keeps the two columns', async ({
  page,
}) => {
  await openCards(page);
  await choose(page, classes.nine, 'Classic');
  await page.evaluate(() => {
    const realOpen = window.open;
    window.open = function () {
      const win = realOpen.apply(window, arguments);
      win.print = function () {
        window.sheetPrinted = (window.sheetPrinted || 0) + 1;
      };
      win.close = function () {
        window.sheetClosed = true;
      };
      return win;
    };
  });
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('#printBtn')]);
  await expect(popup).toHaveTitle('Print — ID Cards');
  await expect(popup.locator('.idc-card')).toHaveCount(9);
  await expect.poll(() => page.evaluate(() => window.sheetClosed === true)).toBe(true);
  await popup.setViewportSize({ width: 860, height: 1050 });
  await popup.screenshot({ path: test.info().outputPath('print-window.png') });
  const preview = test.info().outputPath('print-sheet.pdf');
  await popup.pdf({ path: preview, preferCSSPageSize: true, printBackground: true });
  expect(pdfPages(preview, 'print-sheet').pages).toBe(2);
});

test('the page printed itself: the cards alone, eight Classic cards a sheet', async ({ page }) => {
  await openCards(page);
  await choose(page, classes.nine, 'Classic');
  const file = test.info().outputPath('page-print.pdf');
  await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
  expect(pdfPages(file, 'page-print').pages).toBe(2);
  await page.locator('.layout-chips .radio-btn', { hasText: 'Portrait' }).click();
  await expect(page.locator('#cardsGrid .idc-portrait')).toHaveCount(9);
  await page.pdf({ path: file, preferCSSPageSize: true, printBackground: true });
  expect(pdfPages(file, 'page-print-portrait').pages).toBe(2);
});

test('choosing no class again clears the cards: print and PDF say there is nothing', async ({ page }) => {
  await openCards(page);
  await choose(page, classes.nine);
  await page.selectOption('#cls', '');
  await expect(page.locator('#cardsGrid .idc-card')).toHaveCount(0);
  await expect(page.locator('#messageTitle')).toHaveText('Select a class to preview ID cards');
  let popups = 0;
  let downloads = 0;
  page.on('popup', () => popups++);
  page.on('download', () => downloads++);
  await page.click('#printBtn');
  await expect(toast(page, 'Pehle class select karo', 'error')).toBeVisible();
  await page.click('#pdfBtn');
  await expect(toast(page, 'Select any Class and try again', 'error')).toBeVisible();
  expect(await page.evaluate(() => printCards().then(() => exportPDF()))).toBeUndefined();
  expect(popups).toBe(0);
  expect(downloads).toBe(0);
});

test('session, designation and signature: the session of the last drawing prints', async ({ page }) => {
  await openCards(page);
  await page.fill('#session', '');
  await choose(page, classes.nine, 'Classic');
  await expect(page.locator('.idc-strip').first()).toHaveText('Student Identity Card - 2026-27');
  await page.fill('#session', '2030-31');
  await expect(page.locator('.idc-strip').first()).toHaveText('Student Identity Card - 2026-27');
  await page.selectOption('#designation', 'Principal');
  await expect(page.locator('.idc-strip').first()).toHaveText('Student Identity Card - 2030-31');
  await expect(page.locator('.idc-sign-title').first()).toHaveText('Principal');
  // With the stored signature the designation shows once, as the title.
  await expect(page.locator('.idc-sign-script')).toHaveCount(0);
  await expect(page.locator('.idc-sign-img').first()).toBeVisible();
});

test('a class name that no file may hold gives a safe download name', async ({ page }) => {
  await openCards(page);
  await choose(page, classes.odd, 'Modern');
  const doc = await page.evaluate((id) => getIdCardsDocument(id, { design: 'modern' }), classes.odd);
  expect(doc.fileName).toBe('ID_Cards_Class 9_A_ _Rose_.pdf');
  const download = page.waitForEvent('download');
  await page.click('#pdfBtn');
  expect((await download).suggestedFilename()).toBe('ID_Cards_Class 9_A_ _Rose_.pdf');
  // No photo, no phones: the sign and the dash.
  await expect(page.locator('.idc-photo-none')).toHaveText('👤');
});

// How the cards of the class lie on the page: every card whole inside the grid, each with its photo
// drawn, and nothing pushing the page sideways.
function cardsLayout(page) {
  return page.evaluate(() => {
    const grid = document.getElementById('cardsGrid').getBoundingClientRect();
    const cards = Array.from(document.querySelectorAll('#cardsGrid .idc-card'));
    return {
      cards: cards.length,
      outsideTheGrid: cards.filter(function (c) {
        const r = c.getBoundingClientRect();
        return r.width === 0 || r.height === 0 || r.left < grid.left - 0.5 || r.right > grid.right + 0.5;
      }).length,
      withoutPhoto: cards.filter(function (c) {
        const photo = c.querySelector('.idc-photo');
        return !photo || !/^url\(/.test(getComputedStyle(photo).backgroundImage);
      }).length,
      sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    };
  });
}

test('screenshots of a realistic class', async ({ page }) => {
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await openCards(page);
    for (const design of ['Classic', 'Portrait', 'Modern']) {
      await choose(page, classes.thirteen, design);
      expect(await cardsLayout(page), `${design} at ${w}x${h}`).toEqual({
        cards: 13,
        outsideTheGrid: 0,
        withoutPhoto: 0,
        sideways: 0,
      });
      await page.screenshot({ path: test.info().outputPath(`page-${design}-${w}x${h}.png`) });
    }
  }
});
