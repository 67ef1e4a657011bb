// The Results & Marksheets page: class and term, the preview and its student, the bulk list, and
// the marksheets as one PDF (term cards nine to an A4 page, annual sheets one to a page).
const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, clearStores, toast, toastTexts, recordToasts } = require('./pages');
const { seedResultsClass } = require('./results_seed');

const srv = useServer(test);
const MM = 72 / 25.4; // PDF points per millimetre
let seeded;

test.beforeAll(async () => {
  await clearStores(srv);
  seeded = await seedResultsClass(srv, {
    students: 20,
    subjects: 4,
    school: { name: 'Green Valley School', address: 'Kota' },
  });
});

// The school year of the browser's own day, as the session field starts.
function sessionOfToday() {
  const d = new Date();
  const start = d.getMonth() >= 3 ? d.getFullYear() : d.getFullYear() - 1;
  return start + '-' + String((start + 1) % 100).padStart(2, '0');
}

async function choose(page, term) {
  await openPage(page, srv, 'result.html');
  await page.selectOption('#classSelect', String(seeded.cls));
  await page.selectOption('#termSelect', term);
  await expect(page.locator('#bulkList .bulk-row')).toHaveCount(20);
  await expect(page.locator('#previewSheet[data-student-id]')).toBeAttached();
}

// Pages of a PDF with their sizes in millimetres, and each page as an image for a look.
function pdfPages(file, shotsTo) {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '100', file]).toString();
  const sizes = [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => [
    Number(m[1]) / MM,
    Number(m[2]) / MM,
  ]);
  if (shotsTo) execFileSync('pdftoppm', ['-r', '40', '-png', file, shotsTo]);
  return sizes;
}

async function savedPdf(download, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-results-'));
  const file = path.join(dir, name);
  await download.saveAs(file);
  expect(fs.readFileSync(file).subarray(0, 5).toString()).toBe('%PDF-');
  return file;
}

test('the lists and the session: selectors, the bulk list figures and the annual format bar', async ({
  page,
}) => {
  await openPage(page, srv, 'result.html');
  await expect(page.locator('#sessionInput')).toHaveValue(sessionOfToday());
  await expect(page.locator('#termSelect option')).toHaveText([
    '— Select Term —',
    'FA1',
    'FA2',
    'SA1 (Term 1)',
    'FA3',
    'Annual (Final)',
  ]);
  await expect(page.locator('#previewBody')).toContainText('Select class and term');
  await expect(page.locator('#resultTabs')).toBeHidden();
  await page.selectOption('#classSelect', String(seeded.cls));
  await expect(page.locator('#resultTabs')).toBeHidden();
  await page.selectOption('#termSelect', 'annual');
  await expect(page.locator('#annualFmtBar')).toBeVisible();
  await expect(page.locator('#bulkList .bulk-row')).toHaveCount(20);

  // The bulk list carries the engine's figures of each student, in roll order.
  const results = await srv.invoke('getClassResults', seeded.cls, 'annual');
  await page.click('#resultTabs [data-tab="bulk"]');
  for (const i of [0, 9, 19]) {
    const s = results.students[i];
    const row = page.locator('#bulkList .bulk-row').nth(i);
    await expect(row.locator('.bulk-name')).toHaveText(s.label);
    await expect(row.locator('.bulk-figures')).toHaveText(
      `${s.mainPct}% · ${s.mainGrade} · ${s.pass ? 'PASS' : 'FAIL'}`,
    );
  }
  await page.selectOption('#termSelect', 'fa1');
  await expect(page.locator('#annualFmtBar')).toBeHidden();

  // No box ticked: nothing is made.
  await page.click('#deselectAllBtn');
  await page.click('#bulkPrintBtn');
  await expect(toast(page, 'No student is selected', 'error')).toBeVisible();
});

test('twenty students, FA2: three A4 pages of 9, 9 and 2 cards under the class, term and session', async ({
  page,
}) => {
  await choose(page, 'fa2');
  await page.fill('#sessionInput', '2025-26');
  const doc = await srv.invoke('getMarksheetDocument', seeded.cls, 'fa2', seeded.students, {
    session: '2025-26',
    today: '2026-01-10',
  });
  const cards = doc.html
    .split('<div class="sheet term-page">')
    .slice(1)
    .map((page) => page.split('<div class="tc">').length - 1);
  expect(cards).toEqual([9, 9, 2]);

  await page.click('#resultTabs [data-tab="bulk"]');
  const download = page.waitForEvent('download');
  await page.click('#bulkPrintBtn');
  const file = await download;
  expect(file.suggestedFilename()).toBe('Class 5_FA2_2025-26.pdf');
  await expect(toast(page, '✅ PDF has been downloaded!')).toBeVisible();
  const texts = await toastTexts(page);
  expect(texts.slice(-3)).toEqual([
    'PDF is generating...',
    '20 marksheets ready!',
    '✅ PDF has been downloaded!',
  ]);
  await expect(page.locator('.pdf-job')).toHaveCount(0);

  const saved = await savedPdf(file, 'fa2.pdf');
  const sizes = pdfPages(
    saved,
    process.env.SORVINT_PDF_SHOTS && path.join(process.env.SORVINT_PDF_SHOTS, 'fa2'),
  );
  expect(sizes.length).toBe(3);
  for (const [w, h] of sizes) {
    expect(w).toBeCloseTo(210, 0);
    expect(h).toBeCloseTo(297, 0);
  }
});

test('one PDF at a time: clicks on the other download buttons meanwhile make none', async ({ page }) => {
  await choose(page, 'fa1');
  const toasts = await recordToasts(page);
  let downloads = 0;
  page.on('download', () => downloads++);
  const download = page.waitForEvent('download');
  // Single, then both bulk buttons at once, as an impatient clerk would.
  await page.evaluate(() => {
    for (const id of ['printSingleBtn', 'bulkFromPreviewBtn', 'bulkPrintBtn'])
      document.getElementById(id).click();
  });
  await download;
  await expect(toast(page, '✅ PDF has been downloaded!')).toBeVisible();
  await expect(page.locator('#printSingleBtn')).toBeEnabled();
  await expect(page.locator('#bulkOverlay')).toBeHidden();
  expect((await toasts()).filter((t) => t === 'PDF is generating...')).toHaveLength(1);
  expect(downloads).toBe(1);
});

test('five students, annual landscape: five pages 297 mm wide, each as high as its sheet', async ({
  page,
}) => {
  await choose(page, 'annual');
  await page.fill('#sessionInput', '');
  await page.click('#resultTabs [data-tab="bulk"]');
  await page.click('#deselectAllBtn');
  for (const i of [0, 3, 5, 10, 19]) await page.locator('#bulkList input[type="checkbox"]').nth(i).check();
  const progress = [];
  await page.exposeFunction('noteProgress', (text) => progress.push(text));
  await page.evaluate(() => {
    new MutationObserver(() => {
      const c = document.querySelector('.pdf-job-count');
      if (c) window.noteProgress(c.textContent);
    }).observe(document.getElementById('pdfJobs'), { subtree: true, childList: true, characterData: true });
  });
  const download = page.waitForEvent('download');
  await page.click('#bulkPrintBtn');
  const file = await download;
  expect(file.suggestedFilename()).toBe('Class 5_Annual_landscape_2024-25.pdf');
  await expect(toast(page, '5 marksheets ready!')).toBeVisible();
  expect(progress).toContain('5 / 5');

  const sizes = pdfPages(
    await savedPdf(file, 'annual.pdf'),
    process.env.SORVINT_PDF_SHOTS && path.join(process.env.SORVINT_PDF_SHOTS, 'annual'),
  );
  expect(sizes.length).toBe(5);
  for (const [w, h] of sizes) {
    expect(w).toBeCloseTo(297, 0);
    expect(h).toBeGreaterThan(100);
    expect(h).toBeLessThan(297);
  }
});

test('the preview follows the chosen student; Download Single makes that one sheet', async ({ page }) => {
  await choose(page, 'annual');
  const frameText = () => page.frameLocator('#previewSheet iframe').locator('.ms-info');
  const results = await srv.invoke('getClassResults', seeded.cls, 'annual');
  const third = results.students[2];
  await expect(frameText()).toContainText(results.students[0].name.toUpperCase());
  await page.selectOption('#previewStudent', String(third.id));
  await expect(page.locator(`#previewSheet[data-student-id="${third.id}"]`)).toBeAttached();
  await expect(frameText()).toContainText(third.name.toUpperCase());

  // A format change goes back to the first student, in portrait.
  await page.locator('label.radio-btn', { hasText: 'Portrait' }).click();
  await expect(page.frameLocator('#previewSheet iframe').locator('.ms-portrait')).toHaveCount(1);
  await expect(page.locator('#previewStudent')).toHaveValue(String(results.students[0].id));
  await page.selectOption('#previewStudent', String(third.id));
  await expect(page.locator(`#previewSheet[data-student-id="${third.id}"]`)).toBeAttached();

  const download = page.waitForEvent('download');
  await page.click('#printSingleBtn');
  const file = await download;
  expect(file.suggestedFilename()).toBe(`Class 5_Annual_portrait_${sessionOfToday()}.pdf`);
  const sizes = pdfPages(
    await savedPdf(file, 'single.pdf'),
    process.env.SORVINT_PDF_SHOTS && path.join(process.env.SORVINT_PDF_SHOTS, 'single'),
  );
  expect(sizes.length).toBe(1);
  expect(sizes[0][0]).toBeCloseTo(210, 0);
  expect(sizes[0][1]).toBeCloseTo(297, 0);
  const texts = await toastTexts(page);
  expect(texts).not.toContain('1 marksheets ready!');
});

test('pages keep their sides: a tall landscape sheet, a tall term page and a tall portrait sheet', async ({
  page,
}) => {
  await openPage(page, srv, 'result.html');
  const cases = [
    // [layout, sheet width x height in px, expected page mm, expected image box mm]
    [
      { pageSize: [297, 210], margin: 8, fitHeight: true },
      [1050, 1600],
      [297, 16 + (281 * 1600) / 1050],
      [8, 8, 281, (281 * 1600) / 1050],
    ],
    [
      { pageSize: [297, 210], margin: 8, fitHeight: true },
      [1050, 700],
      [297, 16 + (281 * 700) / 1050],
      [8, 8, 281, (281 * 700) / 1050],
    ],
    [
      { pageSize: [210, 297], margin: 8 },
      [794, 1400],
      [210, 297],
      [8 + (194 - (281 * 794) / 1400) / 2, 8, (281 * 794) / 1400, 281],
    ],
    [{ pageSize: [210, 297], margin: 8 }, [794, 900], [210, 297], [8, 8, 194, (194 * 900) / 794]],
  ];
  for (const [layout, [w, h], pageMm, box] of cases) {
    const got = await page.evaluate(
      async ({ layout, w, h }) => {
        const placed = [];
        const add = window.jspdf.jsPDF.API.addImage;
        window.jspdf.jsPDF.API.addImage = function (data, type, x, y, iw, ih) {
          placed.push([x, y, iw, ih]);
          return add.apply(this, arguments);
        };
        try {
          const html = `<div class="sheet" style="width:${w}px;height:${h}px;background:#cde"></div>`;
          const pdf = await window.documentPdf(
            { html, fileName: 'x.pdf' },
            Object.assign({ scale: 1 }, layout),
          );
          return {
            page: [pdf.internal.pageSize.getWidth(), pdf.internal.pageSize.getHeight()],
            box: placed[0],
          };
        } finally {
          window.jspdf.jsPDF.API.addImage = add;
        }
      },
      { layout, w, h },
    );
    expect(got.page[0]).toBeCloseTo(pageMm[0], 0);
    expect(got.page[1]).toBeCloseTo(pageMm[1], 0);
    got.box.forEach((v, i) => expect(v).toBeCloseTo(box[i], 0));
  }
});
