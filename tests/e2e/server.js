// Starts build/sorvint-server on a free port with a temporary data folder, one per test file.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');

const root = path.resolve(__dirname, '..', '..');

// A data folder may be given (benchmarks seed one first); it is removed at stop either way.
async function startServer(options = {}) {
  const dataDir = options.dataDir || fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-e2e-'));
  const token = crypto.randomBytes(16).toString('hex');
  const proc = spawn(
    path.join(root, 'build', 'sorvint-server'),
    ['--port', '0', '--data-dir', dataDir, '--token', token],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const base = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/Sorvint server: (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve(m[1]);
    });
    proc.stderr.on('data', (chunk) => process.stderr.write(chunk));
    proc.on('exit', (code) => reject(new Error('sorvint-server ended with ' + code)));
  });
  return {
    base,
    token,
    dataDir,
    pid: proc.pid,
    proc,
    // The opening address, carrying the token so the browser gets its cookie (the server takes
    // the token in the query on this address only).
    url(page = 'index.html') {
      const sep = page.includes('?') ? '&' : '?';
      return `${base}/${page}${sep}token=${token}`;
    },
    // Opens any page of the program in a browser page, as one that came through the opening
    // address would: with the token's cookie.
    async open(page, name = 'index.html') {
      await page.context().addCookies([{ name: 'sorvint_token', value: token, url: base }]);
      return page.goto(`${base}/${name}`);
    },
    // Calls a command through the door, as a page would; resolves to the whole answer.
    async call(command, ...args) {
      const res = await fetch(`${base}/api/invoke`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Sorvint-Token': token },
        body: JSON.stringify({ command, args }),
      });
      return { status: res.status, body: await res.json() };
    },
    // Calls a command and returns its result, failing on an error answer.
    async invoke(command, ...args) {
      const { status, body } = await this.call(command, ...args);
      if (status !== 200) throw new Error(`${command}: ${body.error}`);
      return body.result;
    },
    // Ends the server; the data folder stays when `keepData` is set (a benchmark restarts on it).
    async stop(keepData = false) {
      const ended = new Promise((resolve) => proc.once('exit', resolve));
      proc.kill();
      await ended;
      if (!keepData) fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// Gives the calling test file its own server: call at the top of the file.
function useServer(test) {
  const holder = {};
  test.beforeAll(async () => {
    Object.assign(holder, await startServer());
  });
  test.afterAll(async () => {
    if (holder.stop) await holder.stop();
  });
  return holder;
}

module.exports = { startServer, useServer };
