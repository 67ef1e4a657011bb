// The page frame and the shared page functions, on a small framed page served under any name.
const { test, expect } = require('@playwright/test');
const fs = require('fs');
const path = require('path');
const { useServer } = require('./server');
const { waitReady, toast, toastTexts } = require('./pages');

const srv = useServer(test);
const cases = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'cases', 'format_cases.json'), 'utf8'));

// A small page with the frame; `start` is its script's last line, `body` the body's attributes.
const framedPage = ({ start = 'startPage(function () {});', body = '' } = {}) => `<!doctype html>
<html lang="en"><head><meta charset="UTF-8" /><title>x</title>
<link rel="stylesheet" href="shared.css" />
<script src="js/door.js"></script><script src="js/store.js"></script>
<script src="js/format.js"></script><script src="js/page-tools.js"></script><script src="js/dialogs.js"></script><script src="js/messages.js"></script>
<script src="js/chips.js"></script><script src="js/unsaved.js"></script><script src="js/shared-reads.js"></script><script src="js/frame.js"></script>
</head><body ${body}>
<main class="main-content">
  <div class="page-header"><div>
    <h1 class="page-title"><span class="page-icon">📚</span>Frame check</h1>
    <p class="page-subtitle">A framed page</p>
  </div><div class="page-actions"><button class="btn btn-primary">Save</button></div></div>
  <div class="card"><div class="card-header"><span class="card-title">Card</span></div>
  <div class="card-body"><select id="cls"></select></div></div>
</main>
<script>${start}</script>
</body></html>`;

// Opens the framed check page under the given file name and waits until it is ready.
async function openFramed(page, name, options) {
  // The routed page never reaches the server, so the token travels as a header.
  await page.setExtraHTTPHeaders({ 'X-Sorvint-Token': srv.token });
  await page.route('**/' + name + '*', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: framedPage(options) }),
  );
  await srv.open(page, name);
  await waitReady(page);
}

test.describe.configure({ mode: 'serial' });

test.describe('the frame', () => {
  test('sidebar sections and links in order, the active link, title and placeholder follow the page', async ({
    page,
  }) => {
    const expected = [
      ['academic.html', 'Academic — Sorvint', 'Sorvint School', 'Class & Subjects'],
      ['finance.html', 'Finance Page — By Sorvint', 'Sorvint', 'Fee Management'],
      ['students.html', 'Students — Sorvint School', 'Sorvint School', 'Students'],
    ];
    for (const [name, title, placeholder, active] of expected) {
      await openFramed(page, name);
      await expect(page).toHaveTitle(title);
      await expect(page.locator('#topbarSchoolName')).toHaveText(placeholder);
      await expect(page.locator('#topbarLogo')).toBeHidden();
      await expect(page.locator('.nav-link.active')).toHaveCount(1);
      await expect(page.locator('.nav-link.active .nav-label')).toHaveText(active);
    }
    await expect(page.locator('.nav-section-label')).toHaveText([
      'Main',
      'Academic',
      'Finance',
      'Reports',
      'Settings',
    ]);
    const links = await page
      .locator('.nav-link')
      .evaluateAll((as) =>
        as.map((a) => [a.querySelector('.nav-label').textContent, a.getAttribute('href')]),
      );
    expect(links).toEqual([
      ['Dashboard', 'index.html'],
      ['New Registration', 'registration.html'],
      ['Students', 'students.html'],
      ['Class & Subjects', 'academic.html'],
      ['Marks Entry', 'marks-entry.html'],
      ['ID Cards', 'id-card.html'],
      ['Fee Management', 'finance.html'],
      ['Transport', 'transport.html'],
      ['Results', 'result.html'],
      ['Reports', 'reports.html'],
      ['Permission Letter', 'permission-letter.html'],
      ['Promote Students', 'promoted-to.html'],
      ['School Setup', 'school-setup.html'],
      ['Backup & Restore', 'backup-data.html'],
    ]);
    await expect(page.locator('.sidebar-footer')).toHaveText('Sorvint v2.0 · Offline');
    await expect(page.locator('.sidebar-brand img')).toHaveAttribute('alt', 'Sorvint Logo');
    // The bundled fonts are served with the pages.
    const fonts = await page.evaluate(async () => {
      await document.fonts.load('16px Mukta', 'नमस्ते');
      await document.fonts.load('600 16px Mukta', 'Abc');
      await document.fonts.load('16px "JetBrains Mono"', 'Abc');
      return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family + ' ' + f.weight);
    });
    expect(fonts).toEqual(expect.arrayContaining(['Mukta 400', 'Mukta 600', 'JetBrains Mono 400']));
  });

  test('the printed page hides the sidebar, the top bar and the buttons', async ({ page }) => {
    await openFramed(page, 'reports.html');
    await page.emulateMedia({ media: 'print' });
    await expect(page.locator('.sidebar')).toBeHidden();
    await expect(page.locator('.topbar')).toBeHidden();
    await expect(page.locator('.page-actions .btn')).toBeHidden();
    expect(await page.locator('.main-content').evaluate((m) => m.getBoundingClientRect().left)).toBe(0);
  });

  test('the top bar shows the school profile as text', async ({ page }) => {
    const logo =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';
    await srv.invoke('saveSchoolInfo', {
      name: '<b>Bal</b> <script>x()</script>',
      address: 'Jaipur <i>',
      logo,
    });
    await openFramed(page, 'transport.html');
    await expect(page.locator('#topbarSchoolName')).toHaveText('<b>Bal</b> <script>x()</script>');
    await expect(page.locator('#topbarSchoolAddr')).toHaveText('Jaipur <i>');
    await expect(page.locator('#topbarLogo')).toBeVisible();
    await srv.invoke('saveSchoolInfo', { name: '', address: '' });
    await page.reload();
    await waitReady(page);
    await expect(page.locator('#topbarSchoolName')).toHaveText('School Name');
    await expect(page.locator('#topbarLogo')).toBeHidden();
    await srv.invoke('dbClear', 'school');
  });

  test('startPage: the store, the top bar and the page loading together, then ready; a failed start is reported', async ({
    page,
  }) => {
    await srv.invoke('saveSchoolInfo', { name: 'Start School', address: '' });
    const requests = [];
    page.on('request', (r) => {
      if (r.url().includes('/api/invoke')) requests.push(r.postData());
    });
    // What the page's loading sees when it runs, and what the page shows once it is ready.
    await openFramed(page, 'reports.html', {
      start: `window.seen = [];
        startPage(function () {
          seen.push(document.body.dataset.ready || '');
          return getAllClasses().then(function () { seen.push('loaded'); });
        });`,
    });
    expect(
      await page.evaluate(() =>
        window.pageReady.then(() =>
          window.seen.concat(document.getElementById('topbarSchoolName').textContent),
        ),
      ),
    ).toEqual(['', 'loaded', 'Start School']);
    // The store's state, the top bar's read, the page's read and the day's snapshot (which the
    // engine runs in the background) leave together, in one request.
    const sent = requests.map((body) => JSON.parse(body));
    expect(sent.length).toBe(1);
    expect(sent[0].map((one) => one.command).sort()).toEqual([
      'getAllClasses',
      'loadSchoolInfo',
      'storeInfo',
      'takeDailySnapshot',
    ]);

    const failures = [
      // [the page's last line, the error toasts, what onError saw]
      [
        "startPage(function () { throw new Error('no <b>classes</b>'); }, { failure: 'Could not load' });",
        ['Could not load: no <b>classes</b>'],
        null,
      ],
      [
        "startPage(function () { return invoke('noSuchCommand', []); });",
        ['The page could not be loaded: Unknown command: noSuchCommand'],
        null,
      ],
      [
        "startPage(function () { return Promise.reject(new Error('gone')); }, { onError: function (e) { window.reported = e.message; } });",
        [],
        'gone',
      ],
    ];
    for (const [start, toasts, reported] of failures) {
      await openFramed(page, 'reports.html', { start });
      expect(await toastTexts(page)).toEqual(toasts);
      expect(await page.evaluate(() => window.reported || null)).toBe(reported);
      if (toasts.length) await expect(toast(page, toasts[0], 'error')).toBeVisible();
    }
    await srv.invoke('dbClear', 'school');
  });

  test('startPage outside the frame, and with a top bar that cannot be read', async ({ page }) => {
    await openFramed(page, 'school-setup.html', {
      body: 'data-frame="none"',
      start: 'startPage(function () { window.loaded = true; });',
    });
    await expect(page.locator('.sidebar, .topbar')).toHaveCount(0);
    await expect(page).toHaveTitle('x');
    expect(await page.evaluate(() => window.loaded)).toBe(true);

    // The top bar keeps its placeholder and the page still loads.
    await page.route('**/api/invoke', (route) =>
      JSON.parse(route.request().postData()).command === 'loadSchoolInfo'
        ? route.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"disk I/O error"}' })
        : route.continue(),
    );
    await openFramed(page, 'students.html', { start: 'startPage(function () { window.loaded = true; });' });
    await expect(page.locator('#topbarSchoolName')).toHaveText('Sorvint School');
    expect(await page.evaluate(() => window.loaded)).toBe(true);
    expect(await toastTexts(page)).toEqual([]);
  });

  test('two toasts stack one under the other, each with its icon and colour', async ({ page }) => {
    await openFramed(page, 'academic.html');
    await page.evaluate(() => {
      showToast(['Saved ', { bold: '<i>Ravi</i>' }]);
      showToast('Went wrong <b>' + '</b>', 'error', 60000);
      showToast('Careful', 'warning', 60000);
      showToast('Note', 'odd', 60000);
    });
    const toasts = page.locator('#toastStack .toast');
    await expect(toasts).toHaveCount(4);
    await expect(toasts.nth(0).locator('b')).toHaveText('<i>Ravi</i>');
    // Text is text: markup in a message shows as typed and makes no element.
    await expect(toasts.nth(1).locator('.toast-message')).toHaveText('Went wrong <b></b>');
    await expect(toasts.nth(1).locator('b')).toHaveCount(0);
    await expect(toasts.locator('.toast-icon')).toHaveText(['✓', '✕', '⚠', 'ℹ']);
    const colours = await toasts.evaluateAll((ts) => ts.map((t) => getComputedStyle(t).backgroundColor));
    expect(colours).toEqual([
      'rgb(26, 122, 74)',
      'rgb(192, 57, 43)',
      'rgb(214, 137, 16)',
      'rgb(26, 82, 118)',
    ]);
    const a = await toasts.nth(0).boundingBox();
    const b = await toasts.nth(1).boundingBox();
    expect(b.y).toBeGreaterThanOrEqual(a.y + a.height + 9);
    // The first one leaves after its 3000 ms; the others stay.
    await expect(toasts).toHaveCount(3, { timeout: 10000 });
    await expect(toasts.first()).toContainText('Went wrong');
  });

  test('a toast with an action: 8 s, held while pointed at or focused, its button runs the action once', async ({
    page,
  }) => {
    await openFramed(page, 'academic.html');
    // The page's clock moves only when told.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60000);
    await page.evaluate(() => {
      window.ran = [];
      window.offer = (name, answer) =>
        showToast(['Deleted ', { bold: name }], 'success', null, {
          label: '↩ <b>Undo</b>',
          run: () => {
            window.ran.push(name);
            return new Promise((resolve, reject) => {
              window.answer = { resolve, reject, value: answer };
            });
          },
        });
    });
    const toasts = page.locator('#toastStack .toast');
    function offered(name) {
      return toasts.filter({ hasText: 'Deleted ' + name });
    }

    // 8 s against the plain toast's 3 s; the label is text.
    await page.evaluate(() => {
      showToast('Saved');
      window.offer('Class 1');
    });
    await expect(offered('Class 1').locator('button.toast-action')).toHaveText('↩ <b>Undo</b>');
    await page.clock.runFor(7999);
    await expect(toasts.filter({ hasText: 'Saved' })).toHaveCount(0);
    await expect(offered('Class 1')).not.toHaveClass(/leaving/);
    await page.clock.runFor(1);
    await expect(offered('Class 1')).toHaveClass(/leaving/);

    // Pointed at or holding the focus, it stays; it leaves its time after the pointer or the focus has.
    for (const [name, hold, release] of [
      ['Class 2', (t) => t.hover(), () => page.mouse.move(5, 5)],
      ['Class 3', (t) => t.locator('button').focus(), () => page.locator('#cls').focus()],
    ]) {
      await page.evaluate((n) => window.offer(n), name);
      await hold(offered(name));
      await page.clock.runFor(60000);
      await expect(offered(name)).not.toHaveClass(/leaving/);
      await release();
      await page.clock.runFor(7999);
      await expect(offered(name)).not.toHaveClass(/leaving/);
      await page.clock.runFor(1);
      await expect(offered(name)).toHaveClass(/leaving/);
    }

    // Pressed: the button waits for the action, a second press does nothing, then the toast leaves.
    await page.evaluate(() => window.offer('Class 4'));
    const button = offered('Class 4').locator('button.toast-action');
    await button.click();
    await expect(button).toBeDisabled();
    await button.click({ force: true });
    await page.evaluate(() => window.answer.resolve());
    await expect(offered('Class 4')).toHaveClass(/leaving/);
    // An action that did not start (it answers false) can be pressed again; one that fails says so.
    await page.evaluate(() => window.offer('Class 5'));
    const again = offered('Class 5').locator('button.toast-action');
    await again.click();
    await page.evaluate(() => window.answer.resolve(false));
    await expect(again).toBeEnabled();
    await expect(offered('Class 5')).not.toHaveClass(/leaving/);
    await again.click();
    await page.evaluate(() => window.answer.reject(new Error('Something changed since')));
    await expect(toasts.filter({ hasText: 'Something changed since' })).toHaveClass(/toast-error/);
    await expect(offered('Class 5')).toHaveClass(/leaving/);
    expect(await page.evaluate(() => window.ran)).toEqual(['Class 4', 'Class 5', 'Class 5']);
  });

  test('a confirmation closes on the dark area without acting, runs on "Delete"', async ({ page }) => {
    await openFramed(page, 'academic.html');
    await page.evaluate(() => {
      window.ran = 0;
      showConfirm(['Delete ', { bold: '<Class 1>' }, '?\n', { note: '<i>x</i>' }], () => window.ran++);
    });
    const overlay = page.locator('.confirm-overlay');
    await expect(overlay.locator('.confirm-message b')).toHaveText('<Class 1>');
    await expect(overlay.locator('.confirm-message br')).toHaveCount(1);
    await expect(overlay.locator('.confirm-message .confirm-warning')).toHaveText('<i>x</i>');
    await overlay.locator('.confirm-message').click();
    await expect(overlay).toHaveCount(1);
    await overlay.click({ position: { x: 10, y: 10 } });
    await expect(overlay).toHaveCount(0);
    expect(await page.evaluate(() => window.ran)).toBe(0);

    await page.evaluate(() => showConfirm('Again?', () => window.ran++));
    await page.locator('.confirm-cancel').click();
    await expect(overlay).toHaveCount(0);
    await page.evaluate(() => showConfirm('Really?', () => window.ran++));
    await page.locator('.confirm-delete').click();
    await expect(overlay).toHaveCount(0);
    expect(await page.evaluate(() => window.ran)).toBe(1);
  });

  test('Ctrl+S runs the bound action, Ctrl+Shift+S does not', async ({ page }) => {
    await openFramed(page, 'marks-entry.html');
    await page.evaluate(() => {
      window.saves = 0;
      onKey('s', () => window.saves++);
    });
    await page.keyboard.press('Control+s');
    await page.keyboard.press('Control+Shift+S');
    await page.keyboard.press('s');
    expect(await page.evaluate(() => window.saves)).toBe(1);
  });

  test('a confirmation names its own action, given by its caller, not "Delete" for everything', async ({
    page,
  }) => {
    await openFramed(page, 'promoted-to.html');
    const overlay = page.locator('.confirm-overlay');
    for (const [action, buttons, red] of [
      ['↩ Undo', ['Cancel', '↩ Undo'], true],
      [{ label: '↩ Undo', tone: 'primary' }, ['Cancel', '↩ Undo'], false],
      [{ label: 'Leave without saving', cancel: 'Stay' }, ['Stay', 'Leave without saving'], true],
      [undefined, ['Cancel', 'Delete'], true],
    ]) {
      // Each way of not accepting answers as the other button does; only the accepting one acts.
      for (const answer of ['other', 'Escape', 'outside', 'accept']) {
        await page.evaluate((action) => {
          window.answers = [];
          showConfirm(
            'Sure?',
            () => window.answers.push('accepted'),
            typeof action === 'string'
              ? action
              : action && { ...action, onCancel: action.cancel && (() => window.answers.push('other')) },
          );
        }, action);
        const box = overlay.locator('.confirm-box');
        await expect(box.getByRole('button')).toHaveText(buttons);
        await expect(box.getByRole('button', { name: buttons[0] })).toBeFocused();
        await expect(box.locator('.confirm-accept')).toHaveClass(red ? /confirm-delete/ : /confirm-primary/);
        if (answer === 'other') await box.getByRole('button', { name: buttons[0] }).click();
        else if (answer === 'Escape') await page.keyboard.press('Escape');
        else if (answer === 'outside') await overlay.click({ position: { x: 10, y: 10 } });
        else await box.getByRole('button', { name: buttons[1] }).click();
        await expect(overlay).toHaveCount(0);
        const other = action && action.cancel ? ['other'] : [];
        expect(await page.evaluate(() => window.answers)).toEqual(answer === 'accept' ? ['accepted'] : other);
      }
    }
  });

  test('a page opens with the focus in its first field; "Skip to the form" leads there', async ({ page }) => {
    await openFramed(page, 'academic.html');
    await expect(page.locator('#cls')).toBeFocused();
    // The skip link is the page's first stop for the keyboard, reached back from the sidebar's links,
    // and shown while it has the focus.
    const skip = page.locator('.sidebar a.skip-link');
    expect(
      await page.evaluate(() => document.querySelector('a[href], button, input, select').className),
    ).toBe('skip-link');
    await page.locator('.sidebar .nav-link').first().focus();
    await page.keyboard.press('Shift+Tab');
    await expect(skip).toBeFocused();
    await expect(skip).toHaveText('Skip to the form');
    await expect(skip).toBeInViewport();
    await page.screenshot({
      path: test.info().outputPath('sorvint-skip-link.png'),
      clip: { x: 0, y: 0, width: 400, height: 160 },
    });
    await page.keyboard.press('Enter');
    await expect(page.locator('#cls')).toBeFocused();
    await expect(skip).not.toBeInViewport();

    // A page may name its own starting control; a page that put the focus somewhere keeps it.
    for (const [start, focused] of [
      [
        `startPage(function () {}, { focus: () => document.querySelector('.page-actions .btn') });`,
        '.page-actions .btn',
      ],
      [
        `startPage(function () { document.querySelector('.page-actions .btn').focus(); });`,
        '.page-actions .btn',
      ],
      [
        `document.querySelector('.page-actions .btn').dataset.autofocus = '';startPage(function () {});`,
        '.page-actions .btn',
      ],
    ]) {
      await page.unroute('**/result.html*');
      await openFramed(page, 'result.html', { start });
      await expect(page.locator(focused)).toBeFocused();
    }
  });

  test('the class selector lists classes by name, text order', async ({ page }) => {
    for (const name of ['Class 2', 'Class 10', '<Nursery>']) await srv.invoke('saveClass', { name });
    await openFramed(page, 'id-card.html');
    await page.evaluate(() => populateClassSelect(document.getElementById('cls')));
    const opts = await page
      .locator('#cls option')
      .evaluateAll((os) => os.map((o) => [o.value === '' ? '' : 'id', o.textContent]));
    expect(opts).toEqual([
      ['', '— Select Class —'],
      ['id', '<Nursery>'],
      ['id', 'Class 10'],
      ['id', 'Class 2'],
    ]);
    await page.evaluate(() => populateClassSelect(document.getElementById('cls'), 'All Classes'));
    await expect(page.locator('#cls option').first()).toHaveText('— All Classes —');
    await srv.invoke('dbClear', 'classes');
  });
});

test.describe('page functions backed by the engine', () => {
  test.use({ timezoneId: 'Asia/Kolkata' });

  test('suggestRollNo and getInstDueDate', async ({ page }) => {
    const classId = await srv.invoke('saveClass', { name: 'Roll class' });
    for (const rollNo of ['3', '10', '7B']) await srv.invoke('dbAdd', 'students', { classId, rollNo });
    const results = [];
    for (const today of ['2026-03-10T10:00:00+05:30', '2026-04-10T10:00:00+05:30']) {
      await page.clock.setFixedTime(new Date(today));
      await openFramed(page, 'registration.html');
      results.push(
        await page.evaluate(async (classId) => {
          const day = (d) => (d ? [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours()] : d);
          return {
            roll: [
              await suggestRollNo(classId),
              await suggestRollNo(String(classId)),
              await suggestRollNo(''),
            ],
            due: [day(await getInstDueDate(0)), day(await getInstDueDate(3)), await getInstDueDate(4)],
          };
        }, classId),
      );
    }
    expect(results).toEqual([
      { roll: ['11', '11', ''], due: [[2025, 4, 16, 0], [2026, 1, 16, 0], null] },
      { roll: ['11', '11', ''], due: [[2026, 4, 16, 0], [2027, 1, 16, 0], null] },
    ]);
    await srv.invoke('dbClear', 'students');
    await srv.invoke('dbClear', 'classes');
  });
});

test.describe('formatting on the page agrees with the engine', () => {
  const zones = { 330: 'Asia/Kolkata', 0: 'UTC', '-300': 'Etc/GMT+5' };
  test('formatRupee', async ({ page }) => {
    await openFramed(page, 'reports.html');
    const got = await page.evaluate(
      (list) => list.map((c) => ('in' in c ? formatRupee(c.in) : formatRupee())),
      cases.formatRupee,
    );
    expect(got).toEqual(cases.formatRupee.map((c) => c.out));
  });
  for (const [offset, timezoneId] of Object.entries(zones)) {
    test(`formatDate at UTC offset ${offset} minutes`, async ({ browser }) => {
      const context = await browser.newContext({ timezoneId });
      const page = await context.newPage();
      await openFramed(page, 'reports.html');
      const list = cases.formatDate.filter((c) => String(c.offset) === offset);
      expect(list.length).toBeGreaterThan(0);
      const got = await page.evaluate(
        (list) => list.map((c) => ('in' in c ? formatDate(c.in) : formatDate())),
        list,
      );
      expect(got).toEqual(list.map((c) => c.out));
      await context.close();
    });
  }
});
