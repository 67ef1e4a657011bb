// Transport page benchmark: 600 students each assigned to one of six routes from January 2024 and
// 12,000 transport payments over 2024 and 2025, seeded through the door. Measures in headless
// Chromium, with performance.now inside the page (medians of 9 unless said):
//   - the collection table's data (getTransportCollection) right after a payment changed and kept;
//   - the page from navigation to the first 20 rows of the collection table painted.
//   Run: scripts/build && node bench/transport_bench.js
const { chromium } = require('@playwright/test');
const { startServer } = require('../tests/e2e/server');
const { timePageOpenings } = require('./page_openings');

const STUDENTS = 600;
const PAYMENTS_EACH = 20;
const RUNS = 9;

async function runAll(jobs) {
  let next = 0;
  await Promise.all(
    Array.from({ length: 4 }, async () => {
      while (next < jobs.length) await jobs[next++]();
    }),
  );
}

async function seed(srv) {
  await srv.invoke('saveSchoolInfo', { name: 'Saraswati Vidya Mandir', address: 'Station Road, Kota' });
  const cls = await srv.invoke('saveClass', { name: 'Class 5' });
  const routes = [];
  for (let r = 1; r <= 6; r++) routes.push(await srv.invoke('saveRoute', { name: 'Route ' + r }));
  const students = new Array(STUDENTS);
  await runAll(
    Array.from({ length: STUDENTS }, (_, i) => async () => {
      const sid = await srv.invoke('saveStudent', {
        name: 'Student ' + i,
        classId: cls,
        rollNo: String(i + 1),
      });
      await srv.invoke('saveStudentTransport', {
        studentId: sid,
        routeId: routes[i % 6],
        fee: 300 + (i % 5) * 50,
        joinMonth: 0,
        joinYear: 2024,
      });
      students[i] = sid;
    }),
  );
  await runAll(
    Array.from({ length: STUDENTS * PAYMENTS_EACH }, (_, n) => () => {
      const i = Math.floor(n / PAYMENTS_EACH);
      const p = n % PAYMENTS_EACH;
      return srv.invoke('dbAdd', 'transportPayments', {
        studentId: students[i],
        month: p % 12,
        year: 2024 + Math.floor(p / 12),
        amount: p % 4 === 3 ? 100 : 300 + (i % 5) * 50,
        date: '2025-06-10',
        receiptNo: 'TR-' + String(n + 1).padStart(4, '0'),
        mode: 'Cash',
        remarks: '',
        routeId: routes[i % 6],
      });
    }),
  );
  return students;
}

function line(label, xs, digits = 1) {
  const s = xs.slice().sort((a, b) => a - b);
  console.log(
    `${label}: median ${s[Math.floor(s.length / 2)].toFixed(digits)} ms, max ${s[s.length - 1].toFixed(digits)} ms`,
  );
}

async function main() {
  const srv = await startServer();
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    const t0 = Date.now();
    const students = await seed(srv);
    console.log(
      `Seeded ${STUDENTS} assignments and ${STUDENTS * PAYMENTS_EACH} payments in ${((Date.now() - t0) / 1000).toFixed(1)} s`,
    );
    const page = await timePageOpenings(browser, srv, 'transport.html', 'colBody', line);
    const r = await page.evaluate(
      async ({ runs, studentId }) => {
        const args = [0, 2026, null, '', 'all', '2026-01-20', 1];
        const out = { cold: [], kept: [] };
        for (let i = 0; i < runs; i++) {
          // A payment written and removed again: the kept index is stale.
          const id = await invoke('dbAdd', [
            'transportPayments',
            { studentId, month: 0, year: 2026, amount: 1 },
          ]);
          await invoke('dbDelete', ['transportPayments', id]);
          let t = performance.now();
          await invoke('getTransportCollection', args);
          out.cold.push(performance.now() - t);
          t = performance.now();
          await invoke('getTransportCollection', args);
          out.kept.push(performance.now() - t);
        }
        return out;
      },
      { runs: RUNS, studentId: students[0] },
    );
    line('Collection table data after a payment changed (through the door)', r.cold);
    line('Collection table data, index kept (through the door)', r.kept);
  } finally {
    await browser.close();
    await srv.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
