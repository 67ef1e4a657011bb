// The school logo on the printed documents keeps its whole shape: a logo three times as wide as it
// is high, red at its left end and blue at its right, is drawn whole inside its box, both as the
// browser prints the document and as the PDF renderer draws it. A logo cropped to fill its box would
// show only its green middle.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, clearStores } = require('./pages');
const { seedResultsClass } = require('./results_seed');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });

let docs;

// A 300 × 100 logo in three bands: red, green, blue.
function wideLogo(page) {
  return page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 300;
    c.height = 100;
    const g = c.getContext('2d');
    ['#ff0000', '#00c000', '#0000ff'].forEach((colour, i) => {
      g.fillStyle = colour;
      g.fillRect(i * 100, 0, 100, 100);
    });
    return c.toDataURL('image/png');
  });
}

test.beforeAll(async ({ browser }) => {
  await clearStores(srv);
  const page = await browser.newPage();
  await srv.open(page, 'school-setup.html');
  const logo = await wideLogo(page);
  await page.close();
  const { cls, students } = await seedResultsClass(srv, {
    students: 1,
    subjects: 3,
    school: { name: 'Green Valley School', address: 'Kota', contact1: '9829011111', logo },
  });
  const student = students[0];
  await srv.invoke('saveFeeStructure', { classId: cls, annualFee: 18000 });
  const payment = await srv.invoke('dbAdd', 'feePayments', {
    studentId: student,
    amount: 9000,
    date: '2025-08-10',
    receiptNo: 'RCP-0001',
    installment: 1,
    mode: 'Cash',
    remarks: '',
    classId: cls,
  });
  const route = await srv.invoke('saveRoute', { name: 'Route 1', fromTo: 'Kota → School', dist: '8' });
  await srv.invoke('saveStudentTransport', {
    studentId: student,
    routeId: route,
    fee: 400,
    joinMonth: 3,
    joinYear: 2025,
  });
  const trip = await srv.invoke('dbAdd', 'transportPayments', {
    studentId: student,
    month: 3,
    year: 2025,
    amount: 400,
    date: '2025-04-05',
    receiptNo: 'TR-0001',
    mode: 'Cash',
    remarks: '',
    routeId: route,
  });
  const sheet = (format) => ({ format, session: '2025-26', today: '2026-03-31', utcOffsetMinutes: 330 });
  docs = [
    [
      'annual marksheet, landscape',
      '.ms-logo',
      ['getMarksheetDocument', cls, 'annual', [student], sheet('landscape')],
    ],
    [
      'annual marksheet, portrait',
      '.ms-logo',
      ['getMarksheetDocument', cls, 'annual', [student], sheet('portrait')],
    ],
    ['fee receipt', '.rc-logo img', ['getFeeReceiptDocument', payment, 'sheet', 330]],
    ['transport receipt', '.rc-logo img', ['getTransportReceiptDocument', [trip], 'sheet', 330]],
    ['admission form', '.school-logo img', ['getAdmissionFormDocument', '#ffffff']],
    ['identity card, classic', '.idc-logo', ['getIdCardsDocument', cls, { design: 'classic' }]],
    ['identity card, portrait', '.idc-logo', ['getIdCardsDocument', cls, { design: 'portrait' }]],
    ['identity card, modern', '.idc-logo', ['getIdCardsDocument', cls, { design: 'modern' }]],
    // The permission letter's header crops its logo to fill a square on purpose, and is left out.
  ];
});

// What is drawn of the logo in an image: the box of its coloured pixels and the colours at that
// box's left and right ends, half-way down.
function drawnLogo(page, png) {
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height).data;
    const at = (x, y) => data.subarray((y * c.width + x) * 4, (y * c.width + x) * 4 + 3);
    const coloured = (p) => Math.max(p[0], p[1], p[2]) - Math.min(p[0], p[1], p[2]) > 120;
    let left = c.width;
    let right = -1;
    let top = c.height;
    let bottom = -1;
    for (let y = 0; y < c.height; y++)
      for (let x = 0; x < c.width; x++)
        if (coloured(at(x, y))) {
          left = Math.min(left, x);
          right = Math.max(right, x);
          top = Math.min(top, y);
          bottom = Math.max(bottom, y);
        }
    if (right < 0) return { ratio: 0, ends: [] };
    const mid = Math.round((top + bottom) / 2);
    const name = (p) =>
      p[0] > 180 && p[1] < 90 && p[2] < 90 ? 'red' : p[2] > 180 && p[0] < 90 ? 'blue' : 'other';
    return {
      ratio: Math.round(((right - left + 1) / (bottom - top + 1)) * 10) / 10,
      ends: [name(at(left + 1, mid)), name(at(right - 1, mid))],
    };
  }, png);
}

test('the school logo keeps its whole shape on every printed document', async ({ page }) => {
  await openPage(page, srv, 'result.html');
  for (const [what, selector, [command, ...args]] of docs) {
    const doc = await srv.invoke(command, ...args);
    // Laid out as the print window and the PDF renderer lay it out: in a frame of its own.
    await page.evaluate((html) => {
      document.querySelectorAll('iframe.logo-check').forEach((f) => f.remove());
      const frame = document.createElement('iframe');
      frame.className = 'logo-check';
      frame.style.cssText =
        'position:fixed;left:0;top:0;width:1200px;height:1600px;border:0;background:#fff;z-index:2147483647;';
      frame.srcdoc = html;
      document.body.appendChild(frame);
      return new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
    }, doc.html);
    const logo = page.frameLocator('iframe.logo-check').locator(selector).first();
    await expect(logo).toBeVisible();

    const printed = await logo.screenshot();
    const shown = await drawnLogo(page, 'data:image/png;base64,' + printed.toString('base64'));
    expect(shown.ends, what + ' as printed').toEqual(['red', 'blue']);
    expect(shown.ratio, what + ' as printed').toBeGreaterThan(2.5);
    expect(shown.ratio, what + ' as printed').toBeLessThan(3.5);

    const rendered = await page.evaluate(
      (sel) =>
        window
          .html2canvas(document.querySelector('iframe.logo-check').contentDocument.querySelector(sel), {
            scale: 2,
            backgroundColor: '#ffffff',
            logging: false,
          })
          .then((canvas) => canvas.toDataURL('image/png')),
      selector,
    );
    const drawn = await drawnLogo(page, rendered);
    expect(drawn.ends, what + ' in the PDF').toEqual(['red', 'blue']);
    expect(drawn.ratio, what + ' in the PDF').toBeGreaterThan(2.5);
    expect(drawn.ratio, what + ' in the PDF').toBeLessThan(3.5);
  }
});
