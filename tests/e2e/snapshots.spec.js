// The snapshots the program keeps by itself: the Backup page's list, the second folder's setting,
// and the dashboard's line when copies stop reaching the second folder. The page's day is set with
// the browser's clock; the engine never decides a day by the machine's.
const { test, expect } = require('@playwright/test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { useServer } = require('./server');
const { openPage, clearStores, toast, confirmBox } = require('./pages');

const srv = useServer(test);
test.describe.configure({ mode: 'serial' });
test.use({ timezoneId: 'Asia/Kolkata' });

// The page stands at 10:00 in India on the day given.
async function openOn(page, day, name) {
  await page.clock.setFixedTime(new Date(day + 'T10:00:00+05:30'));
  await openPage(page, srv, name);
}

// The engine takes the day's snapshot in the background; a test waits for what it leaves.
async function snapshotsOf(day) {
  let list = [];
  await expect
    .poll(async () => {
      list = await srv.invoke('listSnapshots');
      return list.some((s) => s.kind === 'daily' && s.day === day);
    })
    .toBe(true);
  return list;
}

// "16/12/2026 10:35" of a moment, in India.
function indiaTime(iso) {
  const d = new Date(Date.parse(iso) + 330 * 60000);
  const p = (n) => String(n).padStart(2, '0');
  return `${p(d.getUTCDate())}/${p(d.getUTCMonth() + 1)}/${d.getUTCFullYear()} ${p(d.getUTCHours())}:${p(d.getUTCMinutes())}`;
}

test('the list shows each snapshot newest first: when, why, size and what it holds', async ({ page }) => {
  await clearStores(srv);
  await srv.invoke('saveSchoolInfo', { name: 'Snapshot School', address: '' });
  await srv.invoke('dbPut', 'classes', { id: 1, name: 'Class 5' });
  await srv.invoke('dbPut', 'students', { id: 1, name: '<b>Asha</b>', classId: 1 });
  await srv.invoke('dbPut', 'feePayments', { id: 1, studentId: 1, amount: 500 });
  // A page start on the 14th takes that day's snapshot; then more records, and the 16th's.
  await openOn(page, '2026-12-14', 'index.html');
  await snapshotsOf('2026-12-14');
  await srv.invoke('dbPut', 'students', { id: 2, name: 'Ravi', classId: 1 });
  await srv.invoke('dbPut', 'marks', { id: 1, studentId: 1, classId: 1 });
  await openOn(page, '2026-12-16', 'backup-data.html');
  const list = await snapshotsOf('2026-12-16');
  await page.locator('#refreshSnapshots').click();
  const rows = page.locator('#snapshotRows .snapshot-row');
  await expect(rows).toHaveCount(2);

  const expected = [
    ['2026-12-16', '2 students, 1 class, 1 fee payment, 1 marks record'],
    ['2026-12-14', '1 student, 1 class, 1 fee payment, 0 marks records'],
  ];
  for (let i = 0; i < expected.length; i++) {
    const entry = list.find((s) => s.day === expected[i][0]);
    const row = rows.nth(i);
    await expect(row.locator('.snapshot-when')).toHaveText(indiaTime(entry.at));
    await expect(row.locator('.snapshot-why')).toHaveText('Daily');
    await expect(row.locator('.snapshot-size')).toHaveText(/^\d+\.\d MB$/);
    await expect(row.locator('.snapshot-counts')).toHaveText(expected[i][1]);
    await expect(row.locator('button')).toHaveText([
      '👁 Open read-only',
      '♻️ Restore this copy',
      '📥 Save as backup file',
    ]);
  }

  for (const [w, h] of [
    [1366, 768],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.locator('#snapshotsCard').scrollIntoViewIfNeeded();
    await page.screenshot({ path: test.info().outputPath(`sorvint-snapshots-${w}.png`) });
  }

  // A restore asks first, with what the copy holds; cancelled, nothing changes.
  await rows.nth(1).getByText('♻️ Restore this copy').click();
  await expect(confirmBox(page)).toContainText(
    `Restore the copy of ${indiaTime(list.find((s) => s.day === '2026-12-14').at)}?`,
  );
  await expect(confirmBox(page)).toContainText('1 student, 1 class, 1 fee payment, 0 marks records');
  await page.setViewportSize({ width: 1024, height: 650 });
  await page.screenshot({ path: test.info().outputPath('sorvint-snapshot-restore-confirm-1024.png') });
  await confirmBox(page).locator('.confirm-cancel').click();
  await expect(confirmBox(page)).toHaveCount(0);
  expect((await srv.invoke('getAllStudents')).length).toBe(2);
});

test('a copy restored from the list puts its records back, after a snapshot of the present', async ({
  page,
}) => {
  // The list of the first test: the 14th's copy holds one student, the present two.
  await openOn(page, '2026-12-16', 'backup-data.html');
  const before = await srv.invoke('listSnapshots');
  const copy = before.find((s) => s.day === '2026-12-14');
  const row = page.locator(`#snapshotRows .snapshot-row[data-name="${copy.name}"]`);
  await row.getByText('♻️ Restore this copy').click();
  await confirmBox(page).getByText('Restore this copy').click();
  await expect(toast(page, `The copy of ${indiaTime(copy.at)} has been restored`, 'success')).toBeVisible();
  expect((await srv.invoke('getAllStudents')).map((s) => s.name)).toEqual(['<b>Asha</b>']);
  // The list now leads with the snapshot taken before the restore, and the summary counts again.
  const first = page.locator('#snapshotRows .snapshot-row').first();
  await expect(first.locator('.snapshot-why')).toHaveText(
    `Before restoring the copy of ${indiaTime(copy.at)}`,
  );
  await expect(first.locator('.snapshot-counts')).toHaveText(
    '2 students, 1 class, 1 fee payment, 1 marks record',
  );
  await expect(
    page.locator('#summaryGrid .summary-row', { hasText: 'Students' }).locator('.summary-count'),
  ).toHaveText('1');

  // The restore itself is undone from its toast: the present comes back as it was.
  await toast(page, `The copy of ${indiaTime(copy.at)} has been restored`, 'success')
    .getByRole('button', { name: '↩ Undo' })
    .click();
  await expect(toast(page, 'Undone: Restore of the copy of', 'success')).toBeVisible();
  expect((await srv.invoke('getAllStudents')).map((s) => s.name).sort()).toEqual(['<b>Asha</b>', 'Ravi']);
  await expect(
    page.locator('#summaryGrid .summary-row', { hasText: 'Students' }).locator('.summary-count'),
  ).toHaveText('2');
});

test('the second folder: set on the page, copied to, and the dashboard says when copies stop', async ({
  page,
}) => {
  await srv.invoke('saveSchoolInfo', { name: 'Snapshot School', address: '' });
  const usb = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-usb-'));
  const copies = path.join(usb, 'Sorvint School snapshots');
  try {
    // No second folder: the dashboard says nothing.
    await openOn(page, '2026-12-01', 'index.html');
    await expect(page.locator('#safetyLine')).toBeHidden();

    // A folder that is not a full path is refused, and the form stays as typed.
    await openOn(page, '2026-12-01', 'backup-data.html');
    await page.locator('#secondFolderPath').fill('usb-drive');
    await page.locator('#saveSecondFolder').click();
    await expect(toast(page, 'Give the second folder as a full path', 'error')).toBeVisible();
    await expect(page.locator('#secondFolderPath')).toHaveValue('usb-drive');

    await page.locator('#secondFolderPath').fill(usb);
    await page.locator('#saveSecondFolder').click();
    await expect(toast(page, 'Second folder saved', 'success')).toBeVisible();
    // The day's copy follows in the background.
    await expect
      .poll(async () => (await srv.invoke('secondFolderStatus', '2026-12-01')).lastCopyAt)
      .not.toBeNull();
    const [copy] = fs.readdirSync(copies);
    expect(copy).toMatch(/\.sqlite$/);
    await page.locator('#refreshSnapshots').click();
    await expect(page.locator('.second-folder-last')).toHaveText(
      /^Last copy: \d\d\/\d\d\/\d{4} \d\d:\d\d \(today\)$/,
    );

    // A week later the copy is fresh enough: nothing to say.
    await openOn(page, '2026-12-08', 'index.html');
    await expect.poll(async () => (await srv.invoke('secondFolderStatus', '2026-12-08')).daysAgo).toBe(0);

    // The drive is taken away; nine days on, the dashboard says how old the last copy is and why
    // the day's copy could not be made.
    fs.rmSync(usb, { recursive: true, force: true });
    await openOn(page, '2026-12-17', 'index.html');
    await expect
      .poll(async () => (await srv.invoke('secondFolderStatus', '2026-12-17')).problem)
      .not.toBeNull();
    await openOn(page, '2026-12-17', 'index.html');
    const line = page.locator('#safetyLine');
    await expect(line).toBeVisible();
    await expect(line).toContainText('Last copy to the second folder: 9 days ago');
    await expect(line).toContainText(
      `The copy to the second folder could not be made: the folder ${usb} is not there`,
    );
    await page.setViewportSize({ width: 1024, height: 650 });
    await page.screenshot({ path: test.info().outputPath('sorvint-dashboard-second-folder-1024.png') });
    // The day's snapshot is kept in the data folder all the same.
    await snapshotsOf('2026-12-17');

    // Stopped: nothing to say.
    await openOn(page, '2026-12-17', 'backup-data.html');
    await page.locator('#clearSecondFolder').click();
    await expect(toast(page, 'no longer copied', 'success')).toBeVisible();
    await openOn(page, '2026-12-17', 'index.html');
    await expect(page.locator('#safetyLine')).toBeHidden();
  } finally {
    fs.rmSync(usb, { recursive: true, force: true });
  }
});
