// A store file damaged on disk: the program opens it for reading only, keeps its bytes, and every
// page says what happened, what to do and where the file is.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, expect } = require('@playwright/test');
const { startServer } = require('./server');
const { openPage } = require('./pages');

let srv;
let file;
let damaged;

test.beforeAll(async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-e2e-damaged-'));
  const first = await startServer({ dataDir });
  await first.invoke('saveSchoolInfo', { name: 'Adarsh Vidyalaya', address: 'Jaipur' });
  await first.invoke('saveClass', { name: 'Class 1', sections: ['A'] });
  // Enough records, written in one transaction, that the middle of the file holds their pages.
  const history = Array.from({ length: 3000 }, (_, i) => ({ studentId: i + 1, note: 'm'.repeat(200) }));
  await first.invoke('migratePromotionHistory', JSON.stringify(history));
  await first.stop(true);
  file = path.join(dataDir, 'SorvintSchoolDB.sqlite');
  damaged = fs.readFileSync(file);
  const at = Math.floor(damaged.length / 2 / 4096) * 4096;
  damaged.fill(0x5a, at, at + 3000);
  fs.writeFileSync(file, damaged);
  srv = await startServer({ dataDir });
});

test.afterAll(async () => {
  if (srv) await srv.stop();
});

test('every page shows the damage and where the file is; nothing is written', async ({ page }) => {
  for (const name of ['academic.html', 'school-setup.html', 'backup-data.html']) {
    await openPage(page, srv, name);
    const banner = page.locator('#storeDamage');
    await expect(banner).toBeVisible();
    await expect(banner).toContainText('damaged');
    await expect(banner).toContainText('Restore your latest backup');
    await expect(banner).toContainText(file);
  }
  const refusal = await page.evaluate(() =>
    saveClass({ name: 'Class 2' }).then(
      () => 'saved',
      (e) => e.message,
    ),
  );
  expect(refusal).toMatch(/damaged and open for reading only/);
  expect(fs.readFileSync(file).equals(damaged)).toBe(true);
});
