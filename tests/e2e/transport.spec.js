// The Transport page: routes, assignments, the monthly collection with its dialog, history and
// receipts, standing on 5 January 2026 in India.
const { test, expect } = require('@playwright/test');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, clearStores, toast, confirmBox } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

let ids;

// Class 5 with Ravi (roll 10), Asha (roll 2) and Mohan (roll 3); Route 1 exists; Asha rides it at
// ₹400 from October 2025 and has paid October.
test.beforeEach(async () => {
  await clearStores(srv);
  await srv.invoke('saveSchoolInfo', { name: 'Sorvint Public School', address: 'Station Road, Kota' });
  const c5 = await srv.invoke('saveClass', { name: 'Class 5' });
  const ravi = await srv.invoke('saveStudent', { name: 'Ravi <b>Kumar</b>', rollNo: '10', classId: c5 });
  const asha = await srv.invoke('saveStudent', { name: 'Asha', rollNo: '2', classId: c5 });
  const mohan = await srv.invoke('saveStudent', { name: 'Mohan', rollNo: '3', classId: c5 });
  const route = await srv.invoke('saveRoute', { name: 'Route 1', fromTo: 'Kota → School', dist: '8' });
  await srv.invoke('saveStudentTransport', {
    studentId: asha,
    routeId: route,
    fee: 400,
    pickup: 'Main Chowk',
    joinMonth: 9,
    joinYear: 2025,
  });
  await srv.invoke('dbAdd', 'transportPayments', {
    studentId: asha,
    month: 9,
    year: 2025,
    amount: 400,
    date: '2025-10-05',
    receiptNo: 'TR-0007',
    mode: 'Cash',
    remarks: '',
    routeId: route,
  });
  ids = { c5, ravi, asha, mohan, route };
});

async function openTransport(page) {
  await page.clock.setFixedTime(new Date('2026-01-05T10:00:00+05:30'));
  await openPage(page, srv, 'transport.html');
}

async function tab(page, name) {
  await page.click(`.tab-btn[data-tab="${name}"]`);
  await expect(page.locator('#tab-' + name)).toBeVisible();
}

function colRow(page, name) {
  return page.locator('#colBody tr').filter({ has: page.locator('.student-name', { hasText: name }) });
}

function receiptSheet(page) {
  return page.frameLocator('#receiptBody iframe').locator('.receipt');
}

async function clearToasts(page) {
  await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
}

test('adds a route and assigns a student from the unassigned ones in roll order', async ({ page }) => {
  await openTransport(page);
  await expect(page).toHaveTitle('Transport — Sorvint School');
  await expect(page.locator('#routeCount')).toHaveText('1 routes');
  await page.click('#saveRouteBtn');
  await expect(toast(page, 'Route name required', 'error')).toBeVisible();
  await page.fill('#routeName', '  Route 2 ');
  await page.fill('#routeFromTo', 'Station → School');
  await page.fill('#routeDist', '5.5');
  await page.fill('#routeDriver', 'Ramesh');
  await page.click('#saveRouteBtn');
  await expect(toast(page, 'Route saved!')).toBeVisible();
  await expect(page.locator('#routeCount')).toHaveText('2 routes');
  await expect(page.locator('.route-line').nth(1).locator('.route-detail')).toHaveText(
    '📍 Station → School · 📏 5.5 km · 👤 Ramesh',
  );

  await tab(page, 'students');
  await page.selectOption('#assignClass', { label: 'Class 5' });
  await expect(page.locator('#assignStudent option')).toHaveText([
    '— Select Student —',
    'Mohan (Roll: 3)',
    'Ravi <b>Kumar</b> (Roll: 10)',
  ]);
  await page.selectOption('#assignStudent', { label: 'Ravi <b>Kumar</b> (Roll: 10)' });
  await page.selectOption('#assignRoute', { label: 'Route 2 · Station → School' });
  await expect(page.locator('#assignDistance')).toHaveValue('5.5');
  for (const fee of ['', '0', '-400', '400.5']) {
    await page.fill('#assignFee', fee);
    await clearToasts(page);
    await page.click('#saveAssignBtn');
    await expect(toast(page, 'Student, Route, Fee aur Joining Month/Year required', 'error')).toBeVisible();
  }
  await page.fill('#assignFee', '500');
  await page.selectOption('#assignJoinMonth', { label: 'December' });
  await page.fill('#assignJoinYear', '2025');
  await page.click('#saveAssignBtn');
  await expect(toast(page, 'Student transport saved!')).toBeVisible();
  await expect(page.locator('#assignBody tr')).toHaveCount(2);
  const row = page.locator('#assignBody tr').filter({ hasText: 'Ravi' });
  await expect(row.locator('td')).toHaveText([
    'Ravi <b>Kumar</b>Roll: 10',
    'Class 5',
    'Route 2Station → School',
    '5.5 km',
    '₹500/mo',
    '—',
    '✏️🗑',
  ]);
  await page.selectOption('#assignClass', { label: 'Class 5' });
  await expect(page.locator('#assignStudent option')).toHaveText(['— Select Student —', 'Mohan (Roll: 3)']);
});

test('collects one month, then three months under one receipt, and reprints from the history', async ({
  page,
}) => {
  // Mohan rides from November 2025 at ₹300 and has paid nothing.
  await srv.invoke('saveStudentTransport', {
    studentId: ids.mohan,
    routeId: ids.route,
    fee: 300,
    joinMonth: 10,
    joinYear: 2025,
  });
  await openTransport(page);
  await tab(page, 'collection');
  await expect(page.locator('#colMonth')).toHaveValue('0');
  await expect(page.locator('#colYear')).toHaveValue('2026');
  await expect(colRow(page, 'Asha').locator('.fee-pill')).toHaveText('⏰ Due');
  // Asha owes November to January (1,200), Mohan November to January (900).
  await expect(page.locator('#trSummary .due-value')).toHaveText(['2', '₹0', '₹2,100', '2', '₹400']);

  // One month: January alone.
  await colRow(page, 'Asha').getByRole('button', { name: '💳 Collect' }).click();
  await expect(page.locator('#collectTitle')).toHaveText('💳 Transport Fee — Asha');
  await expect(page.locator('#collectReceipt')).toHaveValue('TR-0008');
  await expect(page.locator('#unpaidTitle')).toHaveText('Unpaid Months (3 months due)');
  await expect(page.locator('.unpaid-text')).toHaveText(['November 2025', 'December 2025', 'January 2026']);
  await expect(page.locator('.unpaid-row .fee-pill')).toHaveText(['Overdue', 'Overdue', 'Due']);
  await expect(page.locator('.unpaid-row input:checked')).toHaveCount(0);
  await expect(page.locator('#collectAmount')).toHaveValue('400');
  await expect(page.locator('#collectAmountFor')).toHaveText('For January 2026');
  await expect(page.locator('#collectMonth')).toHaveValue('January 2026');
  await expect(page.locator('#collectHistory .history-what')).toHaveText([
    'TR-0007 · Oct 2025 · 05 Oct 2025 · Cash',
  ]);
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! 1 month(s)')).toBeVisible();
  await expect(receiptSheet(page).locator('.rc-row')).toHaveText([
    'Receipt No.TR-0008',
    'Date05 Jan 2026',
    'Student NameAsha',
    'ClassClass 5',
    'Roll No.2',
    'RouteRoute 1',
    'MonthJanuary 2026',
    'Pickup PointMain Chowk',
    'Payment ModeCash',
  ]);
  await expect(receiptSheet(page).locator('.rc-total')).toHaveText('Amount Received₹400');
  await page.locator('#receiptModal .btn-close').click();
  await expect(colRow(page, 'Asha').locator('.fee-pill')).toHaveText('✓ Paid · 05 Jan 2026');

  // Three months ticked, 700 typed: November and December in full, 100 towards January.
  await colRow(page, 'Mohan').getByRole('button', { name: '💳 Collect' }).click();
  await expect(page.locator('#collectReceipt')).toHaveValue('TR-0009');
  await page.locator('.unpaid-row input').nth(0).check();
  await page.locator('.unpaid-row input').nth(1).check();
  await page.locator('.unpaid-row input').nth(2).check();
  await expect(page.locator('#collectAmount')).toHaveValue('900');
  await expect(page.locator('#collectAmountFor')).toHaveText(
    'For November 2025 · December 2025 · January 2026',
  );
  await page.fill('#collectAmount', '700');
  await page.selectOption('#collectMode', 'Online');
  await page.fill('#collectRemarks', ' UPI <7> ');
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! 3 month(s)')).toBeVisible();
  await expect(receiptSheet(page).locator('.rc-row')).toHaveText([
    'Receipt No.TR-0009',
    'Date05 Jan 2026',
    'Student NameMohan',
    'ClassClass 5',
    'Roll No.3',
    'RouteRoute 1',
    'Paid ForNov 2025 ₹300 · Dec 2025 ₹300 · Jan 2026 ₹100',
    'Payment ModeOnline',
    'RemarksUPI <7>',
  ]);
  await expect(receiptSheet(page).locator('.rc-total')).toHaveText('Amount Received₹700');
  await expect(receiptSheet(page).locator('.rc-words')).toHaveText('Rupees Seven Hundred Only');
  await page.locator('#receiptModal .btn-close').click();
  await expect(colRow(page, 'Mohan').locator('.fee-pill')).toHaveText('⏰ Partial · ₹100 paid · ₹200 due');
  await expect(colRow(page, 'Mohan').getByRole('button')).toHaveText('💳 Pay Balance');
  await expect(page.locator('#trSummary .due-value')).toHaveText(['2', '₹400', '₹1,000', '2', '₹1,500']);

  // November is paid: its row opens the history, latest month first; a reprint shows its own month.
  await page.selectOption('#colMonth', { label: 'November' });
  await page.fill('#colYear', '2025');
  await colRow(page, 'Mohan').getByRole('button', { name: '📋 History' }).click();
  await expect(page.locator('#collectTitle')).toHaveText('💳 Transport Fee — Mohan — Payment History');
  await expect(page.locator('#historyRoute')).toHaveText('Route: Route 1 · Monthly Fee: ₹300');
  await expect(page.locator('#historyList .history-what b')).toHaveText([
    'January 2026',
    'December 2025',
    'November 2025',
  ]);
  await expect(page.locator('#collectBtn')).toBeDisabled();
  await page.locator('#historyList .history-line').nth(1).getByRole('button', { name: '🖨 Reprint' }).click();
  await expect(page.locator('#collectModal')).toBeHidden();
  await expect(receiptSheet(page).locator('.rc-row').nth(6)).toHaveText('MonthDecember 2025');
  await expect(receiptSheet(page).locator('.rc-total')).toHaveText('Amount Received₹300');
  expect(await srv.invoke('getAllTransportPayments')).toHaveLength(5);
});

test('no month scrolled out of sight starts ticked: ticking April to July asks for those four and names them', async ({
  page,
}) => {
  // Ravi rides from April 2026 at ₹650; on 10 December nine months are unpaid, December last.
  await srv.invoke('saveStudentTransport', {
    studentId: ids.ravi,
    routeId: ids.route,
    fee: 650,
    joinMonth: 3,
    joinYear: 2026,
  });
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.clock.setFixedTime(new Date('2026-12-10T10:00:00+05:30'));
  await openPage(page, srv, 'transport.html');
  await tab(page, 'collection');
  await colRow(page, 'Ravi').getByRole('button', { name: '💳 Collect' }).click();
  await expect(page.locator('#unpaidTitle')).toHaveText('Unpaid Months (9 months due)');
  const ticks = page.locator('.unpaid-row input');
  await expect(page.locator('.unpaid-row input:checked')).toHaveCount(0);
  // Nothing ticked: the dialog's own month is what the amount pays.
  await expect(page.locator('#collectAmount')).toHaveValue('650');
  await expect(page.locator('#collectAmountFor')).toHaveText('For December 2026');
  for (let i = 0; i < 4; i++) await ticks.nth(i).check();
  await expect(page.locator('#collectAmount')).toHaveValue('2600');
  await expect(page.locator('#collectAmountFor')).toHaveText(
    'For April 2026 · May 2026 · June 2026 · July 2026',
  );
  await expect(page.locator('#collectMonth')).toHaveValue('April 2026 · May 2026 · June 2026 · July 2026');
  await page.screenshot({ path: test.info().outputPath('sorvint-transport-collect-ticked-1366.png') });
  // Every tick taken away again: back to the dialog's own month.
  for (let i = 0; i < 4; i++) await ticks.nth(i).uncheck();
  await expect(page.locator('#collectAmount')).toHaveValue('650');
  await expect(page.locator('#collectAmountFor')).toHaveText('For December 2026');
  for (let i = 0; i < 4; i++) await ticks.nth(i).check();
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! 4 month(s)')).toBeVisible();
  const sheet = receiptSheet(page);
  await expect(sheet.locator('.rc-row').filter({ hasText: 'Paid For' })).toHaveText(
    'Paid ForApr 2026 ₹650 · May 2026 ₹650 · Jun 2026 ₹650 · Jul 2026 ₹650',
  );
  await expect(sheet.locator('.rc-total')).toHaveText('Amount Received₹2,600');
  await expect(sheet.locator('.rc-words')).toHaveText('Rupees Two Thousand Six Hundred Only');
  for (const [w, h] of [
    [1366, 768],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.screenshot({ path: test.info().outputPath(`sorvint-transport-receipt-${w}.png`) });
  }
  const booked = (await srv.invoke('getAllTransportPayments')).filter((p) => p.studentId === ids.ravi);
  expect(booked.map((p) => [p.month, p.year, p.amount])).toEqual([
    [3, 2026, 650],
    [4, 2026, 650],
    [5, 2026, 650],
    [6, 2026, 650],
  ]);
});

test('removes an assignment with its payments', async ({ page }) => {
  await openTransport(page);
  await tab(page, 'students');
  await page.locator('#assignBody tr').filter({ hasText: 'Asha' }).getByTitle('Remove').click();
  await expect(confirmBox(page)).toContainText(
    'Do you want to remove this student transport assignment? The payment history will also be deleted.',
  );
  await confirmBox(page).getByRole('button', { name: 'Delete' }).click();
  await expect(toast(page, 'Removed')).toBeVisible();
  await expect(page.locator('#assignBody')).toHaveText(
    'No students are assigned. Assign students in the tab.',
  );
  expect(await srv.invoke('getAllTransportPayments')).toHaveLength(0);
  await tab(page, 'collection');
  await expect(page.locator('#colBody')).toHaveText('No records');
  await expect(page.locator('#trSummary')).toBeHidden();
});

test('a double click saves one assignment and books one collection', async ({ page }) => {
  let release;
  let held = new Promise((resolve) => (release = resolve));
  const requests = {};
  await page.route('**/api/invoke', async (route) => {
    const { command } = JSON.parse(route.request().postData());
    if (command === 'saveStudentTransport' || command === 'collectTransportFee') {
      requests[command] = (requests[command] || 0) + 1;
      await held;
    }
    return route.continue();
  });
  await openTransport(page);
  await tab(page, 'students');
  await page.selectOption('#assignClass', { label: 'Class 5' });
  await page.selectOption('#assignStudent', { label: 'Mohan (Roll: 3)' });
  await page.selectOption('#assignRoute', { label: 'Route 1 · Kota → School' });
  await page.fill('#assignFee', '300');
  await page.dblclick('#saveAssignBtn');
  await page.press('#assignFee', 'Enter');
  release();
  await expect(toast(page, 'Student transport saved!')).toBeVisible();
  expect(requests.saveStudentTransport).toBe(1);
  expect(await srv.invoke('getStudentTransportByStudent', ids.mohan)).toHaveLength(1);

  held = new Promise((resolve) => (release = resolve));
  await tab(page, 'collection');
  await colRow(page, 'Mohan').getByRole('button', { name: '💳 Collect' }).click();
  await page.dblclick('#collectBtn');
  await expect(page.locator('#collectBtn')).toBeDisabled();
  await page.press('#collectRemarks', 'Enter');
  release();
  await expect(toast(page, 'Fee collected! 1 month(s)')).toBeVisible();
  expect(requests.collectTransportFee).toBe(1);
  expect(await srv.invoke('getTransportPaymentsByStudent', ids.mohan)).toHaveLength(1);
});

test('editing an assignment cannot move it to another student', async ({ page }) => {
  await openTransport(page);
  await tab(page, 'students');
  await page.locator('#assignBody tr').filter({ hasText: 'Asha' }).getByTitle('Edit').click();
  // The student is shown, not offered: neither the class nor the student list can be changed.
  await expect(page.locator('#assignStudent')).toHaveValue(String(ids.asha));
  await expect(page.locator('#assignStudent')).toBeDisabled();
  await expect(page.locator('#assignClass')).toBeDisabled();
  await page.screenshot({
    path: test.info().outputPath('sorvint-transport-edit-assignment.png'),
    animations: 'disabled',
  });
  await page.fill('#assignFee', '450');
  await page.click('#saveAssignBtn');
  await expect(toast(page, 'Student transport saved!')).toBeVisible();
  const assignments = await srv.invoke('getAllStudentTransport');
  expect(assignments.map((a) => [a.studentId, a.fee])).toEqual([[ids.asha, 450]]);
  // Back in add mode, a class can be chosen again.
  await expect(page.locator('#assignClass')).toBeEnabled();
  // The engine holds the rule whatever a page sends.
  const moved = await srv.call('saveStudentTransport', { ...assignments[0], studentId: ids.mohan });
  expect(moved.body.error).toBe(
    'The student of a transport assignment cannot be changed; remove the assignment and assign the other student',
  );
  await tab(page, 'collection');
  await expect(colRow(page, 'Asha')).toHaveCount(1);
  await expect(colRow(page, 'Mohan')).toHaveCount(0);
});

test('a receipt number taken by another collection meanwhile moves to the next one', async ({ page }) => {
  await openTransport(page);
  await tab(page, 'collection');
  await colRow(page, 'Asha').getByRole('button', { name: '💳 Collect' }).click();
  await expect(page.locator('#collectReceipt')).toHaveValue('TR-0008');
  // Another window collects December meanwhile, with the number this dialog shows.
  await srv.invoke(
    'collectTransportFee',
    { studentId: ids.asha, month: 11, year: 2025, amount: 400, receiptNo: 'TR-0008' },
    '2026-01-05',
  );
  await page.click('#collectBtn');
  await expect(toast(page, 'Fee collected! 1 month(s)')).toBeVisible();
  await expect(
    toast(page, 'Receipt No. TR-0008 was taken by another collection; this receipt is TR-0009', 'info'),
  ).toBeVisible();
  await expect(receiptSheet(page).locator('.rc-row').first()).toHaveText('Receipt No.TR-0009');
  await page.screenshot({
    path: test.info().outputPath('sorvint-transport-receipt-moved.png'),
    animations: 'disabled',
  });
  const payments = await srv.invoke('getTransportPaymentsByStudent', ids.asha);
  expect(payments.map((p) => [p.month, p.receiptNo])).toEqual([
    [9, 'TR-0007'],
    [11, 'TR-0008'],
    [0, 'TR-0009'],
  ]);
});

test('the receipt prints itself in the print window, and downloads as an A5 PDF', async ({ page }) => {
  await openTransport(page);
  await tab(page, 'collection');
  await colRow(page, 'Asha').getByRole('button', { name: '💳 Collect' }).click();
  await page.click('#collectBtn');
  await expect(page.locator('#receiptModal')).toBeVisible();
  await page.screenshot({ path: test.info().outputPath('sorvint-transport-receipt-1280.png') });
  await page.evaluate(() => {
    const realOpen = window.open;
    window.open = function () {
      const win = realOpen.apply(window, arguments);
      win.print = () => (window.__printed = (window.__printed || 0) + 1);
      return win;
    };
  });
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('#receiptPrintBtn')]);
  await expect(popup).toHaveTitle('Transport Receipt');
  await expect(popup.locator('.rc-heading')).toHaveText('TRANSPORT FEE RECEIPT');
  await expect(popup.locator('.rc-total')).toHaveText('Amount Received₹400');
  expect(await popup.locator('body').getAttribute('class')).toBe('look-print');
  await expect.poll(() => page.evaluate(() => window.__printed || 0)).toBeGreaterThan(0);
  await popup.close();

  const download = page.waitForEvent('download');
  await page.click('#receiptPdfBtn');
  const file = await download;
  const name = file.suggestedFilename();
  expect(name).toMatch(/^Transport-Receipt-TR-\d{4}\.pdf$/);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-transport-'));
  const pdf = path.join(dir, name);
  await file.saveAs(pdf);
  const info = execFileSync('pdfinfo', [pdf]).toString();
  expect(info).toMatch(/Pages:\s+1\n/);
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  const mm = (pts) => (Number(pts) * 25.4) / 72;
  expect(mm(size[1])).toBeCloseTo(148, 0);
  expect(mm(size[2])).toBeCloseTo(210, 0);
  execFileSync('pdftoppm', [
    '-r',
    '60',
    '-png',
    '-singlefile',
    pdf,
    test.info().outputPath('sorvint-transport-a5'),
  ]);
});

// A receipt PDF is made once at a time: while it is being made its button waits, and comes back
// when the file is saved.
test('the PDF button waits while its receipt PDF is made', async ({ page }) => {
  await openTransport(page);
  await tab(page, 'collection');
  await colRow(page, 'Asha').getByRole('button', { name: '💳 Collect' }).click();
  await page.click('#collectBtn');
  await expect(page.locator('#receiptModal')).toBeVisible();
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route('**/vendor/jspdf.umd.min.js', async (route) => {
    await held;
    return route.continue();
  });
  const download = page.waitForEvent('download');
  await page.click('#receiptPdfBtn');
  await expect(page.locator('#receiptPdfBtn')).toBeDisabled();
  release();
  expect((await download).suggestedFilename()).toMatch(/^Transport-Receipt-TR-\d{4}\.pdf$/);
  await expect(page.locator('#receiptPdfBtn')).toBeEnabled();
});

test('the three tabs fit both window sizes', async ({ page }) => {
  for (let i = 0; i < 24; i++) {
    const s = await srv.invoke('saveStudent', {
      name: 'Student ' + (i + 1),
      rollNo: String(20 + i),
      classId: ids.c5,
    });
    await srv.invoke('saveStudentTransport', {
      studentId: s,
      routeId: ids.route,
      fee: 350 + i * 10,
      pickup: i % 2 ? 'Bus Stand' : '',
      joinMonth: i % 12,
      joinYear: 2025,
    });
  }
  await openTransport(page);
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    for (const name of ['routes', 'students', 'collection']) {
      await tab(page, name);
      expect(
        await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth),
      ).toBeLessThanOrEqual(0);
      await page.screenshot({
        path: test.info().outputPath(`sorvint-transport-${name}-${w}.png`),
        animations: 'disabled',
      });
    }
  }
  await expect(page.locator('#colPageText')).toHaveText('Page 1 of 2 (25 students)');
  await colRow(page, 'Student 1').first().getByRole('button').click();
  await expect(page.locator('#collectModal')).toBeVisible();
  await page.screenshot({
    path: test.info().outputPath('sorvint-transport-collect-1024.png'),
    animations: 'disabled',
  });
});
