// Import of students from a CSV file on the register: the register's own export comes back whole,
// a spreadsheet's file with Hindi names and day-first dates, the preview's bad rows, the summary
// with the skipped rows, and the undo of the last import.
const { test, expect } = require('@playwright/test');
const fs = require('fs');
const { useServer } = require('./server');
const { openPage, toast, confirmBox, clearStores } = require('./pages');

const srv = useServer(test);

function person(name, extra) {
  return {
    name,
    gender: 'Male',
    dob: '2015-06-01',
    phone: '9000000000',
    address: 'Kota',
    fatherName: 'F ' + name,
    motherName: 'M ' + name,
    ...extra,
  };
}

// The dialog at both window sizes, for looking at.
async function shoot(page, name) {
  for (const [w, h] of [
    [1280, 800],
    [1024, 650],
  ]) {
    await page.setViewportSize({ width: w, height: h });
    await page.screenshot({ path: test.info().outputPath(`${name}-${w}x${h}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

// Chooses a file by its text, as the file chooser would give it.
async function chooseFile(page, name, text) {
  await page.locator('#importBtn').click();
  await expect(page.locator('#importModal')).toBeVisible();
  await page.locator('#importFile').setInputFiles({ name, mimeType: 'text/csv', buffer: Buffer.from(text) });
  await expect(page.locator('[data-step="match"]')).toBeVisible();
}

// The field each column of the file fills, as the matching step shows it.
function columnChoice(page) {
  return page.locator('#importColumns select').evaluateAll((sels) => sels.map((s) => s.value));
}

// The register as the export shows it, one object per student, without ids.
async function registerRows() {
  const text = (await srv.invoke('exportStudentsCsv', 330)).text;
  return text.split('\n').sort();
}

test.describe.configure({ mode: 'serial' });

test('the exported register comes back whole after a reset', async ({ page }) => {
  const c2 = await srv.invoke('saveClass', { name: 'Class 2' });
  const c10 = await srv.invoke('saveClass', { name: 'Class 10' });
  await srv.invoke(
    'saveRegistration',
    person('Ram "Raju" Kumar', { classId: c2, rollNo: '1', section: 'A', address: '12, Station Road, Kota' }),
  );
  await srv.invoke('saveRegistration', person('सीता शर्मा', { classId: c10, rollNo: '2', gender: 'Female' }));
  await srv.invoke(
    'saveRegistration',
    person('<b>Bold</b>', { classId: c10, rollNo: '10', email: 'p@x.in', admissionDate: '2024-04-01' }),
  );
  await openPage(page, srv, 'students.html');
  const download = page.waitForEvent('download');
  await page.locator('#exportBtn').click();
  const exported = fs.readFileSync(await (await download).path(), 'utf8');
  const before = await registerRows();

  await srv.invoke('resetAllStores');
  await openPage(page, srv, 'students.html');
  await expect(page.locator('#countBadge')).toHaveText('0');
  await chooseFile(page, 'students_export.csv', exported);
  // The export's own headings match themselves.
  expect(await columnChoice(page)).toEqual([
    'rollNo',
    'name',
    'className',
    'section',
    'gender',
    'dob',
    'phone',
    'email',
    'fatherName',
    'motherName',
    'address',
    'admissionDate',
  ]);
  await expect(page.locator('#importMissing')).toBeHidden();
  await page.locator('#importNext').click();
  await expect(page.locator('[data-step="preview"]')).toBeVisible();
  // After the reset no class exists: both are offered, and the rows wait for them.
  await expect(page.locator('#importClasses label')).toHaveText([
    'Create class Class 2 (1 row)',
    'Create class Class 10 (2 rows)',
  ]);
  await expect(page.locator('#importNext')).toBeDisabled();
  await page.locator('#importClasses input').nth(0).check();
  await expect(page.locator('#importNext')).toHaveText('📥 Import 1 student');
  await page.locator('#importClasses input').nth(1).check();
  await expect(page.locator('#importNext')).toHaveText('📥 Import 3 students');
  await expect(page.locator('#importErrorsBox')).toBeHidden();
  // Record text is shown as text.
  await expect(page.locator('#importFirst .student-name').filter({ hasText: '<b>Bold</b>' })).toHaveCount(1);
  await page.locator('#importNext').click();
  await expect(page.locator('#importSummary')).toHaveText(
    '3 students added, 0 updated, 0 rows skipped, 2 classes created',
  );
  await expect(page.locator('#importSkippedBtn')).toBeHidden();
  await expect(page.locator('#countBadge')).toHaveText('3');
  // The same students, field for field as the register exports them.
  expect(await registerRows()).toEqual(before);

  // Importing the same file again doubles nobody.
  await page.locator('#importCancel').click();
  await chooseFile(page, 'again.csv', exported);
  await page.locator('#importNext').click();
  await expect(page.locator('#importCounts')).toContainText('3 already there');
  await expect(page.locator('#importNext')).toBeDisabled();
  await page.locator('input[name="importDup"][value="update"]').check({ force: true });
  await expect(page.locator('#importNext')).toHaveText('📥 Import 3 students');
});

test('a spreadsheet file with Hindi names, day-first dates and bad rows', async ({ page }) => {
  await clearStores(srv);
  await srv.invoke('saveClass', { name: 'Class 5' });
  const rows = [
    "Student Name;Father's Name;Mother's Name;Date of Birth;Gender;Class;Roll Number;Mobile;Address;Remarks",
    'आरव शर्मा;राजेश शर्मा;सुनीता;05/04/2015;Male;Class 5;1;9829012345;"12; Station Road\r\nKota";',
    'दिया;महेश;कमला;5-4-2016;F;class 5;2;98290 12346;Kota;new',
    ';Mohan;Rita;01/01/2015;Male;Class 5;3;9829012347;Kota;',
    'Kabir;Sunil;Neha;31/02/2015;Male;Class 5;4;9829012348;Kota;',
    'Ira;Anil;Meena;05 Apr 2015;Female;Class 7;5;9829012349;Kota;',
    'Om;Vijay;Asha;2015-06-01;Male;Class 5;1;9829012350;Kota;',
    'Zoya;Imran;Sana;01/01/2014;Female;Class 5;6;12345;Kota;',
  ];
  await openPage(page, srv, 'students.html');
  await chooseFile(page, 'from-spreadsheet.csv', '\ufeff' + rows.join('\r\n') + '\r\n');
  await expect(page.locator('#importColumns select').last()).toHaveValue('');
  // The column choice is the clerk's: "Remarks" could fill the medical remarks.
  await page.locator('#importColumns select').last().selectOption('medicalRemarks');
  await shoot(page, 'matching');

  await page.locator('#importNext').click();
  await expect(page.locator('#importNext')).toHaveText('📥 Import 2 students');
  await expect(page.locator('#importFirst tr').nth(0)).toContainText('आरव शर्मा');
  await expect(page.locator('#importFirst tr').nth(0)).toContainText('05 Apr 2015');
  await expect(page.locator('#importFirst tr').nth(1)).toContainText('05 Apr 2016');
  await expect(page.locator('#importErrors li')).toHaveText([
    'Line 5Full Name is required',
    'Line 6Date of Birth “31/02/2015” is not a date that can be read (write it as 05/04/2015)',
    'Line 7Class “Class 7” is not in the school: tick it to create it',
    'Line 8Roll No. 1 is given twice in class Class 5 (also on line 2)',
    'Line 9Parent Phone must be a 10-digit mobile number or a landline number with its STD code',
  ]);
  await expect(page.locator('#importErrorsTitle')).toHaveText(
    'Rows that cannot be imported (5) — they will be skipped',
  );
  await shoot(page, 'preview');

  await page.locator('#importNext').click();
  await expect(page.locator('#importSummary')).toHaveText('2 students added, 0 updated, 5 rows skipped');
  await shoot(page, 'summary');
  const download = page.waitForEvent('download');
  await page.locator('#importSkippedBtn').click();
  const file = await download;
  expect(file.suggestedFilename()).toMatch(/^students_skipped_\d{4}-\d\d-\d\d\.csv$/);
  const skipped = fs.readFileSync(await file.path(), 'utf8').split('\n');
  expect(skipped[0]).toBe(
    '"Student Name","Father\'s Name","Mother\'s Name","Date of Birth","Gender","Class","Roll Number","Mobile","Address","Remarks","Line","Reason"',
  );
  expect(skipped).toHaveLength(6);
  expect(skipped[2]).toContain('"Kabir"');

  const stored = await srv.invoke('getStudentRegister');
  const aarav = stored.students.find((s) => s.name === 'आरव शर्मा');
  expect(aarav.dob).toBe('2015-04-05');
  expect(stored.students.find((s) => s.name === 'दिया').gender).toBe('Female');
  const whole = await srv.invoke('getStudent', aarav.id);
  expect(whole.address).toBe('12; Station Road\r\nKota');

  // The column choice is remembered for the next file with these headings.
  await page.locator('#importCancel').click();
  await chooseFile(page, 'next.csv', rows[0] + '\n' + rows[1]);
  await expect(page.locator('#importColumns select').last()).toHaveValue('medicalRemarks');
});

test('the last import can be undone from the page', async ({ page }) => {
  await openPage(page, srv, 'students.html');
  await expect(page.locator('#countBadge')).toHaveText('2');
  await page.locator('#undoImportBtn').click();
  await expect(confirmBox(page)).toContainText('The 2 students it added will be deleted');
  await confirmBox(page).locator('.confirm-delete').click();
  await expect(toast(page, 'Import undone: 2 students removed', 'success')).toBeVisible();
  await expect(page.locator('#countBadge')).toHaveText('0');
  await expect(page.locator('#undoImportBtn')).toBeHidden();
});

test('a file that is not UTF-8 is refused with a reason', async ({ page }) => {
  await openPage(page, srv, 'students.html');
  await page.locator('#importBtn').click();
  await page.locator('#importFile').setInputFiles({
    name: 'ansi.csv',
    mimeType: 'text/csv',
    buffer: Buffer.from([0x4e, 0x61, 0x6d, 0x65, 0x0a, 0x52, 0xe9]),
  });
  await expect(toast(page, 'The file could not be read: The file is not UTF-8 text', 'error')).toBeVisible();
  await expect(page.locator('[data-step="choose"]')).toBeVisible();
});
