const fs = require('fs');
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');

const srv = useServer(test);

test.describe('the record store through the door', () => {
  test('a page opens the store: version 7, 15 stores', async ({ page }) => {
    // The profile page: on an empty store the dashboard would leave for it at once.
    await srv.open(page, 'school-setup.html');
    const info = await page.evaluate(() => dbReady);
    expect([info.name, info.version, info.stores.length]).toEqual(['SorvintSchoolDB', 7, 15]);
  });

  test('page functions carry every kind of answer', async ({ page }) => {
    await srv.open(page, 'school-setup.html');
    const r = await page.evaluate(async () => {
      await dbReady;
      const id = await saveClass({ name: 'Class 1', sections: ['A', 'B'], extra: { kept: true } });
      const sid = await saveStudent({
        name: 'Ramesh',
        classId: id,
        photo: 'data:image/png;base64,iVBORw0KGgo=',
      });
      const got = await getClass(id);
      const byNumber = await getStudentsByClass(id);
      const byText = await getStudentsByClass(String(id));
      const missing = await getStudent(999);
      let refused = null;
      try {
        await dbGetAll('nope');
      } catch (e) {
        refused = e.message;
      }
      await dbClear('classes');
      const afterClear = await saveClass({ name: 'Class 2' });
      return { id, sid, got, byNumber, byText, missing, refused, afterClear, receipt: await nextReceiptNo() };
    });
    expect(r.got).toEqual({ name: 'Class 1', sections: ['A', 'B'], extra: { kept: true }, id: r.id });
    expect(r.byNumber).toHaveLength(1);
    expect(r.byNumber[0].photo).toMatch(new RegExp(`^photo/${r.sid}\\?v=[0-9a-f]{8}$`));
    expect(r.byText).toEqual([]);
    expect(r.missing).toBeNull();
    expect(r.refused).toBe('Unknown store: nope');
    expect(r.afterClear).toBe(r.id + 1);
    expect(r.receipt).toBe('RCP-0001');
  });

  test('commands sent without waiting complete in the order they were started', async ({ page }) => {
    await srv.open(page, 'school-setup.html');
    const rounds = await page.evaluate(async () => {
      await dbReady;
      await dbClear('classes');
      const seen = [];
      for (let round = 0; round < 5; round++) {
        const writes = [];
        for (let i = 0; i < 30; i++) writes.push(saveClass({ name: 'Class ' + round + '-' + i }));
        const afterWrites = getAllClasses();
        const cleared = dbClear('classes');
        const afterClear = getAllClasses();
        await Promise.all(writes.concat([cleared]));
        seen.push([(await afterWrites).length, (await afterClear).length]);
      }
      return seen;
    });
    expect(rounds).toEqual(Array(5).fill([30, 0]));
  });

  test('a listed photo address shows the image and survives a read-change-write', async ({ page }) => {
    await srv.open(page, 'school-setup.html');
    const png =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';
    const r = await page.evaluate(async (png) => {
      const id = await saveStudent({ name: 'Sita', classId: 77, photo: png });
      const [listed] = await getStudentsByClass(77);
      const img = new Image();
      img.src = listed.photo;
      await img.decode();
      listed.name = 'Sita Devi';
      await saveStudent(listed);
      const whole = await getStudent(id);
      return { width: img.naturalWidth, photo: whole.photo, name: whole.name };
    }, png);
    expect(r).toEqual({ width: 2, photo: png, name: 'Sita Devi' });
  });

  test('requests without the token or from another host are refused', async ({ page }) => {
    const noToken = await fetch(`${srv.base}/index.html`);
    expect(noToken.status).toBe(403);
    const res = await srv.call('getAllClasses');
    expect(res.status).toBe(200);
    const wrong = await fetch(`${srv.base}/api/invoke`, {
      method: 'POST',
      headers: { 'X-Sorvint-Token': 'wrong' },
      body: '{"command":"getAllClasses"}',
    });
    expect(wrong.status).toBe(403);
    await page.goto(srv.url('index.html'));
    const cookie = (await page.context().cookies()).find((c) => c.name === 'sorvint_token');
    expect(cookie.httpOnly).toBe(true);
    expect(cookie.sameSite).toBe('Strict');
  });

  test('the token opens only the opening address, and only that answer sets the cookie', async () => {
    const at = (path) => fetch(`${srv.base}${path}`, { redirect: 'manual' });
    const cases = [
      ['/?token=' + srv.token, 200, true],
      ['/index.html?token=' + srv.token, 200, true],
      ['/school-setup.html?token=' + srv.token, 403, false],
      ['/js/door.js?token=' + srv.token, 403, false],
      ['/?token=wrong', 403, false],
    ];
    for (const [path, status, cookie] of cases) {
      const res = await at(path);
      expect([path, res.status, !!res.headers.get('set-cookie')]).toEqual([path, status, cookie]);
    }
    const withCookie = await fetch(`${srv.base}/school-setup.html`, {
      headers: { Cookie: 'sorvint_token=' + srv.token },
    });
    expect([withCookie.status, withCookie.headers.get('set-cookie')]).toEqual([200, null]);
  });

  test('commands come only as JSON from the program own address', async () => {
    const post = (headers, body = '{"command":"saveClass","args":[{"name":"Sneaked"}]}') =>
      fetch(`${srv.base}/api/invoke`, {
        method: 'POST',
        headers: { 'X-Sorvint-Token': srv.token, 'Content-Type': 'application/json', ...headers },
        body,
      });
    const other = srv.base.replace(/:(\d+)$/, (m, p) => ':' + (Number(p) + 1));
    const cases = [
      [{ Origin: other }, 403],
      [{ Origin: 'null' }, 403],
      [{ Referer: other + '/index.html' }, 403],
      [{ 'Content-Type': 'text/plain' }, 415],
      [{ 'Content-Type': 'application/x-www-form-urlencoded' }, 415],
      [{ Origin: srv.base, 'Content-Type': 'application/json; charset=utf-8' }, 200],
      [{ Referer: srv.base + '/classes.html' }, 200],
    ];
    for (const [headers, status] of cases) {
      const res = await post(headers);
      expect([headers, res.status]).toEqual([headers, status]);
    }
    const sneaked = (await srv.invoke('getAllClasses')).filter((c) => c.name === 'Sneaked');
    expect(sneaked.length).toBe(2); // the two from the program's own address
  });

  test('a page of another program on this machine cannot change the records', async ({ page }) => {
    // The browser holds the cookie from the program's own page; a page served on another port of
    // 127.0.0.1 is the same site, so the cookie would go along with its requests.
    // A page that stays where it is (the dashboard of an empty school moves on to the profile page,
    // which would cut the next navigation short).
    await srv.open(page, 'backup-data.html');
    await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
    const http = require('http');
    const request = JSON.stringify({ command: 'saveClass', args: [{ name: 'Foreign' }] });
    const foreign = http.createServer((req, res) => {
      res.setHeader('Content-Type', 'text/html');
      res.end('<!doctype html><title>other</title>');
    });
    await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
    try {
      await page.goto(`http://127.0.0.1:${foreign.address().port}/`);
      const outcomes = await page.evaluate(
        async ({ url, body }) => {
          const tries = [
            { mode: 'no-cors', headers: { 'Content-Type': 'text/plain' } },
            { mode: 'cors', headers: { 'Content-Type': 'application/json' } },
          ];
          const out = [];
          for (const t of tries) {
            try {
              await fetch(url, { method: 'POST', credentials: 'include', body, ...t });
              out.push('sent');
            } catch (e) {
              out.push('failed');
            }
          }
          return out;
        },
        { url: `${srv.base}/api/invoke`, body: request },
      );
      expect(outcomes.length).toBe(2);
    } finally {
      foreign.close();
    }
    const names = (await srv.invoke('getAllClasses')).map((c) => c.name);
    expect(names).not.toContain('Foreign');
  });

  test('a second server on the same data folder refuses to start and leaves the first alone', async () => {
    const { spawnSync } = require('child_process');
    const path = require('path');
    const work = path.join(srv.dataDir, 'backup-work', 'upload-kept.json');
    fs.mkdirSync(path.dirname(work), { recursive: true });
    fs.writeFileSync(work, '{}');
    const second = spawnSync(
      path.resolve(__dirname, '..', '..', 'build', 'sorvint-server'),
      ['--port', '0', '--data-dir', srv.dataDir],
      { encoding: 'utf8', timeout: 60000 },
    );
    expect(second.status).toBe(1);
    expect(second.stdout).toBe('');
    expect(second.stderr).toMatch(/already open on this data folder/);
    expect(fs.existsSync(work)).toBe(true);
    expect((await srv.call('getAllClasses')).status).toBe(200);
  });

  test('files go out exactly as compiled in, never compressed on the way', async () => {
    // Compressing text at the library's slowest setting held every page load up by most of a second.
    const jspdf = fs.readFileSync(require.resolve('jspdf/dist/jspdf.umd.min.js'));
    for (const [file, bytes] of [
      ['vendor/jspdf.umd.min.js', jspdf],
      ['index.html', null],
    ]) {
      const res = await fetch(`${srv.base}/${file}`, {
        headers: { 'X-Sorvint-Token': srv.token, 'Accept-Encoding': 'gzip, deflate, br' },
      });
      expect(res.status).toBe(200);
      expect(res.headers.get('content-encoding')).toBeNull();
      const body = Buffer.from(await res.arrayBuffer());
      expect(Number(res.headers.get('content-length'))).toBe(body.length);
      if (bytes) expect(body.equals(bytes)).toBe(true);
    }
  });

  test('bad requests get 4xx with a message', async () => {
    expect(await srv.call('noSuchCommand')).toEqual({
      status: 400,
      body: { error: 'Unknown command: noSuchCommand' },
    });
    const bad = await srv.call('dbPut', 'classes', { id: 2 ** 53 });
    expect(bad.status).toBe(400);
    expect(bad.body.error).toMatch(/whole number from 1 to 9007199254740991/);
  });
});
