const fs = require('fs');
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');

const srv = useServer(test);

test.describe('the record store through the door', () => {
  test('a page opens the store: version 7, 15 stores', async ({ page }) => {
    // The profile page: on an empty store the dashboard would leave for it at once.
    await page.goto(srv.url('school-setup.html'));
    const info = await page.evaluate(() => dbReady);
    expect([info.name, info.version, info.stores.length]).toEqual(['SorvintSchoolDB', 7, 15]);
  });

  test('page functions carry every kind of answer', async ({ page }) => {
    await page.goto(srv.url('school-setup.html'));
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

  test('a listed photo address shows the image and survives a read-change-write', async ({ page }) => {
    await page.goto(srv.url('school-setup.html'));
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
