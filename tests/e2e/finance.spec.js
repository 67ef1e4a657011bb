// The Fee Management page: fee master, collection table, collection dialog and receipts, standing
// on 10 August 2025 in India (instalment 1 overdue, instalment 2 in its window).
const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, clearStores, toast } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

let ids;

// Class 3 with 10000 a year; Ravi has paid 7500 (receipt RCP-0041), Sita nothing; Class 4 has no
// structure.
test.beforeEach(async () => {
  await clearStores(srv);
  await srv.invoke('saveSchoolInfo', {
    name: 'Saraswati <b>Vidya</b> Mandir',
    address: 'Station Road, Kota',
    contact1: '9829011111',
  });
  const c3 = await srv.invoke('saveClass', { name: 'Class 3' });
  const c4 = await srv.invoke('saveClass', { name: 'Class 4' });
  await srv.invoke('saveFeeStructure', { classId: c3, annualFee: 10000 });
  const ravi = await srv.invoke('saveStudent', {
    name: 'Ravi <i>Kumar</i>',
    fatherName: 'Mohan Lal',
    rollNo: '2',
    classId: c3,
  });
  const sita = await srv.invoke('saveStudent', { name: 'Sita', rollNo: '10', classId: c3 });
  const gopal = await srv.invoke('saveStudent', { name: 'Gopal', rollNo: '1', classId: c4 });
  await srv.invoke('dbAdd', 'feePayments', {
    studentId: ravi,
    amount: 7500,
    date: '2025-04-05',
    receiptNo: 'RCP-0041',
    installment: 1,
    mode: 'Cash',
    remarks: '',
    classId: c3,
  });
  ids = { c3, c4, ravi, sita, gopal };
});

async function openFinance(page) {
  await page.clock.setFixedTime(new Date('2025-08-10T10:00:00+05:30'));
  await openPage(page, srv, 'finance.html');
}

async function collectionTab(page) {
  await page.click('.tab-btn[data-tab="fees"]');
  await expect(page.locator('#tab-fees')).toBeVisible();
}

function feeRow(page, name) {
  return page.locator('#feeBody tr').filter({ has: page.locator('.student-name', { hasText: name }) });
}

function receiptText(page) {
  return page.frameLocator('#receiptBody iframe').locator('.receipt');
}

async function openCollectFor(page, name) {
  await feeRow(page, name).getByRole('button').click();
  await expect(page.locator('#collectModal')).toBeVisible();
}

// Takes the toasts off the screen, so the next one looked for is the next one shown.
async function clearToasts(page) {
  await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
}

function pdfFacts(file) {
  const info = execFileSync('pdfinfo', [file]).toString();
  const out = file.replace(/\.pdf$/, '');
  execFileSync('pdftoppm', ['-r', '60', '-png', '-singlefile', file, out]);
  return { info, png: out + '.png' };
}

test('sets a class fee structure, refuses what cannot be split, and edits it', async ({ page }) => {
  await openFinance(page);
  await expect(page).toHaveTitle('Finance Page — By Sorvint');
  await expect(page.locator('#feeMasterBody tr')).toHaveCount(1);

  await page.selectOption('#feeClass', { label: 'Class 4' });
  await page.fill('#annualFee', '10002');
  await expect(page.locator('.inst-amount')).toHaveText(['₹2,501', '₹2,501', '₹2,501', '₹2,499']);
  for (const bad of ['', '-500', '2']) {
    await page.fill('#annualFee', bad);
    await clearToasts(page);
    await page.click('#saveFeeBtn');
    await expect(toast(page, 'Class aur annual fee required', 'error')).toBeVisible();
  }
  expect(await srv.invoke('getFeeByClass', ids.c4)).toHaveLength(0);

  await page.fill('#annualFee', '10002');
  await page.fill('#miscFee', '500');
  await page.click('#saveFeeBtn');
  await expect(toast(page, 'Fee structure saved!')).toBeVisible();
  const row = page.locator('#feeMasterBody tr').filter({ hasText: 'Class 4' });
  await expect(row.locator('td')).toHaveText([
    'Class 4',
    '₹10,002',
    '₹2,501 × 3 + ₹2,499',
    '₹500',
    '✏️ Edit',
  ]);

  // Saved again: the same record, never a second row.
  await page.fill('#annualFee', '12345');
  await page.click('#saveFeeBtn');
  await expect(row.locator('td').nth(2)).toHaveText('₹3,086 × 3 + ₹3,087');
  await expect(page.locator('#feeMasterBody tr')).toHaveCount(2);
  expect(await srv.invoke('getFeeByClass', ids.c4)).toHaveLength(1);

  // The collection table shows the new structure at once.
  await collectionTab(page);
  await expect(feeRow(page, 'Gopal').locator('.fee-pill')).toHaveText([
    '⚠ Due ₹3,086',
    '⏰ ₹3,086',
    '₹3,086',
    '₹3,087',
  ]);

  await page.click('.tab-btn[data-tab="master"]');
  await page.selectOption('#feeClass', '');
  await page.locator('#feeMasterBody tr').filter({ hasText: 'Class 3' }).getByRole('button').click();
  await expect(page.locator('#tab-master')).toBeVisible();
  await expect(page.locator('#feeClass option:checked')).toHaveText('Class 3');
  await expect(page.locator('#annualFee')).toHaveValue('10000');
  await expect(page.locator('.inst-amount')).toHaveText(['₹2,500', '₹2,500', '₹2,500', '₹2,500']);
});

test('the collection table, its filters and its summary', async ({ page }) => {
  await openFinance(page);
  await collectionTab(page);
  await expect(page.locator('#feeBody tr')).toHaveCount(3);
  await expect(feeRow(page, 'Ravi').locator('.fee-pill')).toHaveText([
    '✓ Paid',
    '✓ Paid',
    '✓ Paid',
    '₹2,500',
  ]);
  await expect(feeRow(page, 'Sita')).toHaveClass('tint-overdue');
  await expect(feeRow(page, 'Sita').locator('.fee-note')).toHaveText('⚠ Overdue: ₹2,500');
  await expect(feeRow(page, 'Gopal')).toContainText('Fee structure not set for this class');
  await expect(page.locator('.due-value')).toHaveText(['₹20,000', '₹7,500', '₹0', '₹5,000', '1']);

  await page.selectOption('#feeShow', 'due');
  await expect(page.locator('#feeBody .student-name')).toHaveText(['Sita', 'Gopal']);
  await page.selectOption('#feeShow', 'all');
  await page.fill('#feeSearch', 'RAVI');
  await expect(page.locator('#feeBody .student-name')).toHaveText(['Ravi <i>Kumar</i>']);
  await page.fill('#feeSearch', 'nobody');
  await expect(page.locator('#feeBody')).toHaveText('No students found');
  await page.fill('#feeSearch', '');
  await page.selectOption('#feeClassFilter', { label: 'Class 4' });
  await expect(page.locator('#feeBody .student-name')).toHaveText(['Gopal']);
  await expect(page.locator('#dueSummary .due-value').first()).toHaveText('₹0');
});

test('collects a payment, shows its receipt, and reprints it from the history', async ({ page }) => {
  await openFinance(page);
  await collectionTab(page);
  await openCollectFor(page, 'Ravi');
  await expect(page.locator('#collectTitle')).toHaveText('💳 Collect Fee — Ravi <i>Kumar</i>');
  await expect(page.locator('#collectReceipt')).toHaveValue('RCP-0042');
  await expect(page.locator('#collectRemaining')).toHaveText('₹2,500');
  await expect(page.locator('#collectAmount')).toHaveValue('2500');
  await expect(page.locator('#collectDate')).toHaveValue('2025-08-10');
  await expect(page.locator('#collectHistory .history-what')).toHaveText(['RCP-0041 · 05 Apr 2025 · Cash']);

  for (const [amount, message] of [
    ['2501', 'Amount cannot exceed ₹2,500'],
    ['0', 'Enter a valid amount'],
    ['12.5', 'Enter a valid amount'],
  ]) {
    await page.fill('#collectAmount', amount);
    await clearToasts(page);
    await page.click('#collectBtn');
    await expect(toast(page, message, 'error')).toBeVisible();
    await expect(page.locator('#collectModal')).toBeVisible();
  }
  await page.fill('#collectAmount', '2500');
  await page.selectOption('#collectInst', '4');
  await page.click('.radio-btn:has-text("Online")');
  await page.fill('#collectRemarks', '  UPI <ref> 77  ');
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! Receipt generating...')).toBeVisible();
  await expect(page.locator('#collectModal')).toBeHidden();
  await expect(page.locator('#receiptModal')).toBeVisible();
  const sheet = receiptText(page);
  await expect(sheet.locator('.rc-school')).toHaveText('Saraswati <b>Vidya</b> Mandir');
  await expect(sheet.locator('.rc-row')).toHaveText([
    'Receipt No.RCP-0042',
    'Date10 Aug 2025',
    'Student NameRavi <i>Kumar</i>',
    "Father's NameMohan Lal",
    'ClassClass 3',
    'Paid ForInst 4 ₹2,500',
    'Payment ModeOnline',
    'RemarksUPI <ref> 77',
    'Balance for the Year₹0',
  ]);
  await expect(sheet.locator('.rc-total')).toHaveText('Amount Received₹2,500');
  await expect(feeRow(page, 'Ravi')).toHaveClass('tint-paid');
  await expect(feeRow(page, 'Ravi').getByRole('button')).toHaveText('📋 History');
  await page.locator('#receiptModal .btn-close').click();

  // Reopened from the row: both payments, and the new one's receipt again.
  await openCollectFor(page, 'Ravi');
  await expect(page.locator('#collectAmount')).toHaveValue('0');
  await expect(page.locator('#collectHistory .history-what')).toHaveText([
    'RCP-0041 · 05 Apr 2025 · Cash',
    'RCP-0042 · 10 Aug 2025 · Online',
  ]);
  await clearToasts(page);
  await page.click('#collectBtn');
  await expect(toast(page, 'Enter a valid amount', 'error')).toBeVisible();
  await page
    .locator('#collectHistory .history-line')
    .first()
    .getByRole('button', { name: '🖨 Reprint' })
    .click();
  await expect(page.locator('#collectModal')).toBeHidden();
  await expect(receiptText(page).locator('.rc-row').first()).toHaveText('Receipt No.RCP-0041');
  await expect(receiptText(page).locator('.rc-row')).toHaveCount(8); // no remarks row
  expect(await srv.invoke('getAllPayments')).toHaveLength(2);
});

test('a receipt names every instalment its payment covered, the amount in words and the balance left', async ({
  page,
}) => {
  // 18,000 a year in four instalments of 4,500; Meera has paid nothing.
  const c6 = await srv.invoke('saveClass', { name: 'Class 6' });
  await srv.invoke('saveFeeStructure', { classId: c6, annualFee: 18000 });
  await srv.invoke('saveStudent', { name: 'Meera', fatherName: 'Suresh Jain', rollNo: '4', classId: c6 });
  await openFinance(page);
  await collectionTab(page);
  const sheet = receiptText(page);
  const paidFor = sheet.locator('.rc-row').filter({ hasText: 'Paid For' });
  const balance = sheet.locator('.rc-row').filter({ hasText: 'Balance for the Year' });
  for (const [amount, covered, words, left] of [
    ['9000', 'Paid ForInst 1 ₹4,500 · Inst 2 ₹4,500', 'Rupees Nine Thousand Only', '₹9,000'],
    ['3000', 'Paid ForInst 3 ₹3,000 of ₹4,500', 'Rupees Three Thousand Only', '₹6,000'],
    ['6000', 'Paid ForInst 3 ₹1,500 of ₹4,500 · Inst 4 ₹4,500', 'Rupees Six Thousand Only', '₹0'],
  ]) {
    await openCollectFor(page, 'Meera');
    await page.fill('#collectAmount', amount);
    await page.click('#collectBtn');
    await expect(page.locator('#receiptModal')).toBeVisible();
    await expect(paidFor).toHaveText(covered);
    await expect(sheet.locator('.rc-words')).toHaveText(words);
    await expect(balance).toHaveText('Balance for the Year' + left);
    if (amount === '9000')
      for (const [w, h] of [
        [1366, 768],
        [1024, 650],
      ]) {
        await page.setViewportSize({ width: w, height: h });
        await page.screenshot({ path: test.info().outputPath(`sorvint-finance-receipt-words-${w}.png`) });
      }
    await page.locator('#receiptModal .btn-close').click();
  }
  // A reprint tells what that payment covered then, and the balance it left.
  await openCollectFor(page, 'Meera');
  await page
    .locator('#collectHistory .history-line')
    .first()
    .getByRole('button', { name: '🖨 Reprint' })
    .click();
  await expect(paidFor).toHaveText('Paid ForInst 1 ₹4,500 · Inst 2 ₹4,500');
  await expect(balance).toHaveText('Balance for the Year₹9,000');
  // The installment chosen at the counter no longer names the receipt's row.
  await expect(sheet.locator('.rc-row').filter({ hasText: 'Installment' })).toHaveCount(0);
});

test('the receipt prints itself in its window and saves as one A5 page', async ({ page }) => {
  await openFinance(page);
  await collectionTab(page);
  await openCollectFor(page, 'Sita');
  await page.fill('#collectAmount', '3000');
  await page.click('#collectBtn');
  await expect(page.locator('#receiptModal')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('sorvint-finance-receipt-1280.png') });

  const [popup] = await Promise.all([
    page.waitForEvent('popup'),
    page.evaluate(() => {
      const realOpen = window.open;
      window.open = function () {
        const win = realOpen.apply(window, arguments);
        win.print = () => (window.__printed = (window.__printed || 0) + 1);
        return win;
      };
    }),
    page.click('#receiptPrintBtn'),
  ]);
  await expect(popup).toHaveTitle('Receipt');
  await expect(popup.locator('.rc-heading')).toHaveText('FEE RECEIPT');
  await expect(popup.locator('.rc-row').first()).toHaveText('Receipt No.RCP-0042');
  await expect(popup.locator('.rc-total')).toHaveText('Amount Received₹3,000');
  expect(await popup.locator('body').getAttribute('class')).toBe('look-print');
  await expect.poll(() => page.evaluate(() => window.__printed || 0)).toBeGreaterThan(0);
  await popup.close();

  const download = page.waitForEvent('download');
  await page.click('#receiptPdfBtn');
  const file = await download;
  expect(file.suggestedFilename()).toBe('Receipt-RCP-0042.pdf');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-receipt-'));
  const pdf = path.join(dir, 'Receipt-RCP-0042.pdf');
  await file.saveAs(pdf);
  const facts = pdfFacts(pdf);
  fs.copyFileSync(facts.png, test.info().outputPath('sorvint-finance-receipt-pdf.png'));
  expect(facts.info).toMatch(/Pages:\s+1\n/);
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(facts.info);
  const mm = (pts) => (Number(pts) * 25.4) / 72;
  expect(mm(size[1])).toBeCloseTo(148, 1);
  expect(mm(size[2])).toBeCloseTo(210, 1);
});

test('a double click on the collect button stores one payment', async ({ page }) => {
  await openFinance(page);
  await collectionTab(page);
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let requests = 0;
  await page.route('**/api/invoke', async (route) => {
    const { command } = JSON.parse(route.request().postData());
    if (command === 'collectFee') {
      requests++;
      await held;
    }
    return route.continue();
  });
  await openCollectFor(page, 'Sita');
  await page.fill('#collectAmount', '1000');
  await page.dblclick('#collectBtn');
  await expect(page.locator('#collectBtn')).toBeDisabled();
  await page.press('#collectRemarks', 'Enter');
  release();
  await expect(toast(page, 'Fee collected! Receipt generating...')).toBeVisible();
  expect(requests).toBe(1);
  const payments = await srv.invoke('getPaymentsByStudent', ids.sita);
  expect(payments.map((p) => [p.amount, p.receiptNo])).toEqual([[1000, 'RCP-0042']]);
});

// The page functions the design names after engine commands are the page's own: they read their
// forms, as their buttons do, and call the engine's command of that name.
test('saveFeeStructure and collectFee on the page act on their forms', async ({ page }) => {
  await openFinance(page);
  await page.selectOption('#feeClass', String(ids.c4));
  await page.fill('#annualFee', '8000');
  await page.evaluate(() => saveFeeStructure());
  await expect(toast(page, 'Fee structure saved!')).toBeVisible();
  const master = await srv.invoke('getFeeMaster');
  expect(master.filter((r) => r.classId === ids.c4).map((r) => r.annualFee)).toEqual([8000]);

  await collectionTab(page);
  await openCollectFor(page, 'Sita');
  await page.fill('#collectAmount', '1200');
  await page.evaluate(() => collectFee());
  await expect(page.locator('#receiptModal')).toBeVisible();
  await expect(receiptText(page)).toContainText('RCP-0042');
  const payments = await srv.invoke('getPaymentsByStudent', ids.sita);
  expect(payments.map((p) => [p.amount, p.receiptNo])).toEqual([[1200, 'RCP-0042']]);
});

test('two dialogs showing the same receipt number both collect, the second under the next number', async ({
  page,
}) => {
  await openFinance(page);
  await collectionTab(page);
  await openCollectFor(page, 'Sita');
  await expect(page.locator('#collectReceipt')).toHaveValue('RCP-0042');
  // Another window collects from Ravi meanwhile, with the number this dialog shows.
  await srv.invoke('collectFee', { studentId: ids.ravi, amount: 500, receiptNo: 'RCP-0042' });
  await page.fill('#collectAmount', '1000');
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! Receipt generating...')).toBeVisible();
  await expect(
    toast(page, 'Receipt No. RCP-0042 was taken by another collection; this receipt is RCP-0043', 'info'),
  ).toBeVisible();
  await expect(receiptText(page).locator('.rc-row').first()).toHaveText('Receipt No.RCP-0043');
  const payments = await srv.invoke('getAllPayments');
  expect(payments.map((p) => [p.studentId, p.receiptNo])).toEqual([
    [ids.ravi, 'RCP-0041'],
    [ids.ravi, 'RCP-0042'],
    [ids.sita, 'RCP-0043'],
  ]);
});

test('a store failure names itself and leaves the dialog as it was', async ({ page }) => {
  await openFinance(page);
  await collectionTab(page);
  let failing = true;
  await page.route('**/api/invoke', async (route) => {
    const { command } = JSON.parse(route.request().postData());
    if (!failing || command !== 'collectFee') return route.continue();
    return route.fulfill({
      status: 500,
      contentType: 'application/json',
      body: '{"error":"disk I/O error"}',
    });
  });
  await openCollectFor(page, 'Sita');
  await page.fill('#collectAmount', '1200');
  await page.click('#collectBtn');
  await expect(toast(page, 'disk I/O error', 'error')).toBeVisible();
  await expect(page.locator('#collectModal')).toBeVisible();
  await expect(page.locator('#collectBtn')).toBeEnabled();
  await expect(page.locator('#collectBtn')).toHaveText('💾 Collect & Print Receipt');
  await expect(page.locator('#collectAmount')).toHaveValue('1200');
  await expect(feeRow(page, 'Sita').locator('.paid-line')).toHaveText('₹0 / ₹10,000');
  expect(await srv.invoke('getPaymentsByStudent', ids.sita)).toHaveLength(0);

  failing = false;
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! Receipt generating...')).toBeVisible();
  await expect(feeRow(page, 'Sita').locator('.paid-line')).toHaveText('₹1,200 / ₹10,000');
});

test('a realistic school on both tabs at both window sizes', async ({ page }) => {
  await clearStores(srv);
  await srv.invoke('saveSchoolInfo', {
    name: 'Sunrise Public School',
    address: 'Near Bus Stand, Ajmer',
    contact1: '0145-2623456',
  });
  const first = ['Aarav', 'Diya', 'Kabir', 'Meera', 'Arjun', 'Ishita', 'Vihaan', 'Anaya', 'Rohan', 'Saanvi'];
  const last = ['Sharma', 'Verma', 'Gupta', 'Singh', 'Yadav', 'Jain', 'Meena', 'Choudhary'];
  const fees = { Nursery: 18000, 'Class 1': 24000, 'Class 2': 24000, 'Class 5': 30002, 'Class 10': 45000 };
  let n = 0;
  let receipt = 1;
  for (const name of ['Nursery', 'Class 1', 'Class 2', 'Class 5', 'Class 10', 'Class 12']) {
    const cls = await srv.invoke('saveClass', { name });
    if (fees[name])
      await srv.invoke('saveFeeStructure', { classId: cls, annualFee: fees[name], miscFee: 1500 });
    for (let roll = 1; roll <= 5; roll++, n++) {
      const sid = await srv.invoke('saveStudent', {
        name: first[n % first.length] + ' ' + last[(n * 3) % last.length],
        rollNo: String(roll),
        classId: cls,
      });
      const annual = fees[name] || 0;
      // Fully paid, two instalments, a part of one, nothing, and the first instalment.
      const paid = [annual, annual / 2, annual / 8, 0, annual / 4][roll - 1];
      if (paid > 0)
        await srv.invoke('dbAdd', 'feePayments', {
          studentId: sid,
          amount: Math.round(paid),
          date: '2025-05-12',
          receiptNo: 'RCP-' + String(receipt++).padStart(4, '0'),
          installment: 1,
          mode: 'Cash',
          remarks: '',
          classId: cls,
        });
    }
  }
  await openFinance(page);
  await expect(page.locator('#feeMasterBody tr')).toHaveCount(5);
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.click('.tab-btn[data-tab="master"]');
    await page.selectOption('#feeClass', { label: 'Class 5' });
    await page.fill('#annualFee', '30002');
    await expect(page.locator('#instPreview4')).toHaveText('₹7,499');
    expect(
      await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth),
    ).toBeLessThanOrEqual(0);
    await page.screenshot({ path: test.info().outputPath(`sorvint-finance-master-${w}.png`) });
    await collectionTab(page);
    await expect(page.locator('#feePageText')).toHaveText('Page 1 of 2 (30 students)');
    expect(
      await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth),
    ).toBeLessThanOrEqual(0);
    await page.screenshot({ path: test.info().outputPath(`sorvint-finance-fees-${w}.png`) });
  }
  await page.click('#feeNext');
  await expect(page.locator('#feePageText')).toHaveText('Page 2 of 2 (30 students)');
  await expect(page.locator('#feeBody tr')).toHaveCount(10);
  await expect(page.locator('#feeNext')).toBeDisabled();
  await openCollectFor(page, 'Diya Singh');
  await page.screenshot({ path: test.info().outputPath('sorvint-finance-collect-1024.png') });
});
