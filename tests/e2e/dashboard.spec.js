// The dashboard, standing on a chosen day in India.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

async function openDashboard(page, localMoment) {
  await page.clock.setFixedTime(new Date(localMoment));
  await openPage(page, srv, 'index.html');
}

async function stats(page) {
  return page
    .locator('.stat-card')
    .evaluateAll((cards) =>
      cards.map((c) => [
        c.querySelector('.stat-label').textContent,
        c.querySelector('.stat-value').textContent,
      ]),
    );
}

async function lookFinished(page, name) {
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(overflow).toBeLessThanOrEqual(0);
    await page.screenshot({ path: test.info().outputPath(`sorvint-dashboard-${name}-${w}.png`) });
  }
}

test('an empty store shows zeros and the empty states', async ({ page }) => {
  await srv.invoke('saveSchoolInfo', {
    name: 'Bal Vidya <script>alert(1)</script>',
    address: 'Jaipur <b>x</b>',
  });
  await openDashboard(page, '2025-04-05T09:00:00+05:30');
  await expect(page).toHaveTitle('Dashboard — Sorvint School Management');
  await expect(page.locator('#topbarRight')).toHaveText('Saturday, 5 Apr 2025');
  await expect(page.locator('#topbarSchoolName')).toHaveText('Bal Vidya <script>alert(1)</script>');
  await expect(page.locator('#topbarSchoolAddr')).toHaveText('Jaipur <b>x</b>');
  expect(await stats(page)).toEqual([
    ['Total Students', '0'],
    ['Classes', '0'],
    ['Subjects', '0'],
    ['Fee Collected', '₹0'],
    ['Due Fees', '₹0'],
  ]);
  await expect(page.locator('#recentStudents tr')).toHaveCount(1);
  await expect(page.locator('#recentStudents td')).toHaveText(
    'No students registered yet. Register first student →',
  );
  await expect(page.locator('#recentStudents a')).toHaveAttribute('href', 'registration.html');
  await expect(page.locator('#classStrength .empty-state h3')).toHaveText('No classes yet');
  await expect(page.locator('#classStrength a')).toHaveAttribute('href', 'academic.html');
  await expect(page.locator('.nav-link.active .nav-label')).toHaveText('Dashboard');
  const links = await page
    .locator('.quick-link')
    .evaluateAll((as) => as.map((a) => [a.textContent.trim(), a.getAttribute('href')]));
  expect(links.map((l) => l[1])).toEqual([
    'registration.html',
    'marks-entry.html',
    'id-card.html',
    'finance.html',
    'result.html',
    'reports.html',
  ]);
  await lookFinished(page, 'empty');
});

test.describe('with classes, students, fee structures and payments', () => {
  test.beforeAll(async () => {
    const c10 = await srv.invoke('saveClass', { name: 'Class 2' });
    const c5 = await srv.invoke('saveClass', { name: 'Class 10' });
    await srv.invoke('saveClass', { name: '<i>Nursery</i>' });
    await srv.invoke('saveSubject', { classId: c10, name: 'Hindi' });
    await srv.invoke('saveFee', { classId: c10, inst1: 2500, inst2: 2500, inst3: 2500, inst4: 2500 });
    const ids = [];
    for (let i = 0; i < 10; i++) {
      const createdAt = new Date(Date.UTC(2025, 3, 1, 10, i)).toISOString();
      ids.push(
        await srv.invoke('dbAdd', 'students', {
          name: 'Student ' + i,
          classId: c10,
          rollNo: String(i + 1),
          createdAt,
        }),
      );
    }
    for (let i = 0; i < 5; i++) {
      await srv.invoke('dbAdd', 'students', {
        name: 'Ten ' + i,
        classId: c5,
        createdAt: '2025-03-01T10:00:00.000Z',
      });
    }
    // The newest: registered in the evening UTC, the next morning in India.
    await srv.invoke('dbAdd', 'students', {
      name: '<script>x()</script> आरव',
      classId: c5,
      rollNo: '7B',
      createdAt: '2025-04-05T20:00:00.000Z',
    });
    await srv.invoke('dbAdd', 'students', {
      name: 'Lost class',
      classId: 999,
      createdAt: '2025-04-04T10:00:00.000Z',
    });
    // Student 0 paid 3000; a class-10 student (no structure) paid 700, counted only as collected.
    await srv.invoke('savePayment', { studentId: ids[0], amount: 3000, receiptNo: 'RCP-0001' });
    await srv.invoke('savePayment', { studentId: ids[0] + 10, amount: '700', receiptNo: 'RCP-0002' });
  });

  const dueOn = [
    ['2025-08-15T23:59:00+05:30', '₹22,500'], // instalment 1 of 10 students, less the 2500 paid
    ['2025-08-16T00:00:00+05:30', '₹47,000'], // instalment 2 due from its first moment
    ['2026-01-10T12:00:00+05:30', '₹72,000'], // January belongs to the year that began in April
  ];
  for (const [moment, due] of dueOn) {
    test(`due fees on ${moment.slice(0, 10)}`, async ({ page }) => {
      await openDashboard(page, moment);
      const s = await stats(page);
      expect(s).toEqual([
        ['Total Students', '17'],
        ['Classes', '3'],
        ['Subjects', '1'],
        ['Fee Collected', '₹3,700'],
        ['Due Fees', due],
      ]);
    });
  }

  test('recent students newest first, class strength by name, values as text', async ({ page }) => {
    await openDashboard(page, '2025-08-20T10:00:00+05:30');
    await expect(page.locator('#topbarRight')).toHaveText('Wednesday, 20 Aug 2025');
    const rows = await page
      .locator('#recentStudents tr')
      .evaluateAll((trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
    expect(rows).toEqual([
      ['<script>x()</script> आरव', 'Class 10', '7B', '06 Apr 2025'],
      ['Lost class', '—', '—', '04 Apr 2025'],
      ['Student 9', 'Class 2', '10', '01 Apr 2025'],
      ['Student 8', 'Class 2', '9', '01 Apr 2025'],
      ['Student 7', 'Class 2', '8', '01 Apr 2025'],
      ['Student 6', 'Class 2', '7', '01 Apr 2025'],
    ]);
    await expect(page.locator('#recentStudents strong').first()).toHaveText('<script>x()</script> आरव');

    const items = page.locator('.strength-item');
    await expect(items.locator('.strength-name')).toHaveText(['<i>Nursery</i>', 'Class 10', 'Class 2']);
    await expect(items.locator('.strength-count')).toHaveText(['0 students', '6 students', '10 students']);
    // The bars grow into place from zero.
    await expect
      .poll(() => items.locator('.strength-fill').evaluateAll((fs) => fs.map((f) => f.style.width)))
      .toEqual(['0%', '60%', '100%']);
    await lookFinished(page, 'data');
  });

  test('an amount in crores stays on one line, smaller, at every window size', async ({ page }) => {
    const students = await srv.invoke('getAllStudents');
    await srv.invoke('savePayment', { studentId: students[0].id, amount: 123456789, receiptNo: 'RCP-0003' });
    // The page's font arrives late, as on a busy machine: the figure must be refitted when it does.
    await page.route('**/*devanagari*.woff2', (route) => setTimeout(() => route.continue(), 1500));
    await openDashboard(page, '2025-08-20T10:00:00+05:30');
    await expect(page.locator('#statFeeCollected')).toHaveText('₹12,34,60,489');
    for (const [w, h] of [
      [1280, 800],
      [1024, 650],
      [1600, 900],
    ]) {
      await page.setViewportSize({ width: w, height: h });
      // The page refits after the resize event; wait for it rather than for a number of frames.
      const measure = () =>
        page.locator('.stat-value').evaluateAll((vs) =>
          vs.map((v) => {
            const range = document.createRange();
            range.selectNodeContents(v);
            return {
              lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size,
              fits: v.scrollWidth <= v.clientWidth,
              readable: parseFloat(getComputedStyle(v).fontSize) >= 14,
            };
          }),
        );
      await expect.poll(measure).toEqual(Array(5).fill({ lines: 1, fits: true, readable: true }));
      // Small figures keep the usual size.
      expect(await page.locator('#statStudents').evaluate((v) => getComputedStyle(v).fontSize)).toBe('28px');
      await page.screenshot({ path: test.info().outputPath(`sorvint-dashboard-crores-${w}.png`) });
    }
  });
});
