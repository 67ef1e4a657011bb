// Fee Management benchmark: a school of 2,000 students in 20 classes, each class with a fee
// structure, and 6,000 fee payments, seeded through the door. Measures in headless Chromium, with
// performance.now inside the page (medians of 9 unless said):
//   - the dashboard's figures (getDashboardSummary), right after a payment changed and kept;
//   - the collection table's data for all classes (getFeeCollection), the same two ways;
//   - the page from navigation to the first 20 rows of the collection table painted;
//   - a search keystroke, from the input event to the next painted frame;
//   - a collection as the dialog runs it: the next receipt number, the checked write, the refreshed
//     table and summary.
//   Run: scripts/build && node bench/finance_bench.js
const { chromium } = require('@playwright/test');
const { startServer } = require('../tests/e2e/server');
const { timePageOpenings } = require('./page_openings');

const STUDENTS = 2000;
const CLASSES = 20;
const PAYMENTS = 6000;
const RUNS = 9;

const FIRST = ['Ramesh', 'Shriram', 'Sita', 'Gita', 'Mohan', 'Anita', 'Suresh', 'Kavita', 'Arjun', 'Pooja'];
const LAST = ['Sharma', 'Verma', 'Meena', 'Gupta', 'Singh', 'Jain', 'Yadav', 'Choudhary'];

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
  const classIds = [];
  for (let c = 1; c <= CLASSES; c++) {
    const id = await srv.invoke('saveClass', { name: 'Class ' + c });
    await srv.invoke('saveFeeStructure', { classId: id, annualFee: 12000 + c * 1000, miscFee: 500 });
    classIds.push(id);
  }
  const students = new Array(STUDENTS);
  await runAll(
    Array.from({ length: STUDENTS }, (_, i) => async () => {
      students[i] = await srv.invoke('saveStudent', {
        name: FIRST[i % FIRST.length] + ' ' + LAST[(i * 7) % LAST.length] + ' ' + i,
        classId: classIds[i % CLASSES],
        rollNo: String(Math.floor(i / CLASSES) + 1),
        fatherName: 'Father ' + i,
      });
    }),
  );
  await runAll(
    Array.from({ length: PAYMENTS }, (_, i) => () => {
      const s = i % STUDENTS;
      return srv.invoke('dbAdd', 'feePayments', {
        studentId: students[s],
        amount: 1000 + (i % 7) * 250,
        date: '2025-0' + ((i % 9) + 1) + '-10',
        receiptNo: 'RCP-' + String(i + 1).padStart(4, '0'),
        installment: (i % 4) + 1,
        mode: 'Cash',
        remarks: '',
        classId: classIds[s % CLASSES],
      });
    }),
  );
  return students;
}

function stats(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
}
function line(label, xs, digits = 1) {
  const s = stats(xs);
  console.log(`${label}: median ${s.median.toFixed(digits)} ms, max ${s.max.toFixed(digits)} ms`);
}

// Timed in the page: each read once right after a payment changed (nothing kept) and once again.
async function reads(page, studentId) {
  return page.evaluate(
    async ({ runs, studentId }) => {
      const today = todayLocalDate();
      const out = { dashCold: [], dashKept: [], tableCold: [], tableKept: [] };
      for (let r = 0; r < runs; r++) {
        // A payment written and removed again: the kept totals are stale.
        const id = await invoke('dbAdd', ['feePayments', { studentId, amount: 1, receiptNo: 'X' }]);
        await invoke('dbDelete', ['feePayments', id]);
        let t = performance.now();
        await invoke('getDashboardSummary', [today, utcOffsetMinutes()]);
        out.dashCold.push(performance.now() - t);
        t = performance.now();
        await invoke('getDashboardSummary', [today, utcOffsetMinutes()]);
        out.dashKept.push(performance.now() - t);
        const id2 = await invoke('dbAdd', ['feePayments', { studentId, amount: 1, receiptNo: 'X' }]);
        await invoke('dbDelete', ['feePayments', id2]);
        t = performance.now();
        await window.getFeeCollection(null, today);
        out.tableCold.push(performance.now() - t);
        t = performance.now();
        await window.getFeeCollection(null, today);
        out.tableKept.push(performance.now() - t);
      }
      return out;
    },
    { runs: RUNS, studentId },
  );
}

// In the page: types each text into the search box one key at a time, timing each keystroke from
// the input event to the start of the frame after the one that paints the table it leads to (the
// page asks the engine for that page of the table).
async function typeAndTime(texts) {
  const box = document.getElementById('feeSearch');
  const body = document.getElementById('feeBody');
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const redrawn = () =>
    new Promise((resolve) => {
      const o = new MutationObserver(() => {
        o.disconnect();
        resolve();
      });
      o.observe(body, { childList: true });
    });
  const type = async (value) => {
    const drawn = redrawn();
    box.value = value;
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await drawn;
    await frame();
  };
  const times = [];
  for (const text of texts) {
    await type('');
    for (let i = 1; i <= text.length; i++) {
      const t = performance.now();
      await type(text.slice(0, i));
      times.push(performance.now() - t);
    }
  }
  return times;
}

// A collection as the dialog runs it, for students who still owe.
async function collections(page, studentIds) {
  return page.evaluate(async (ids) => {
    const times = [];
    for (const id of ids) {
      const t = performance.now();
      const state = await window.getCollectState(id, utcOffsetMinutes());
      await invoke('collectFee', [
        { studentId: id, amount: 100, date: todayLocalDate(), receiptNo: state.receiptNo },
      ]);
      await window.getFeeCollection(null, todayLocalDate());
      times.push(performance.now() - t);
    }
    return times;
  }, studentIds);
}

async function main() {
  const srv = await startServer();
  const browser = await chromium.launch(require('../tests/e2e/chromium'));
  try {
    const t0 = Date.now();
    const students = await seed(srv);
    console.log(
      `Seeded ${STUDENTS} students, ${CLASSES} fee structures and ${PAYMENTS} payments in ` +
        `${((Date.now() - t0) / 1000).toFixed(1)} s`,
    );
    const page = await timePageOpenings(browser, srv, 'finance.html', 'feeBody', line);
    const r = await reads(page, students[0]);
    line('Dashboard figures after a payment changed (through the door)', r.dashCold);
    line('Dashboard figures, totals kept (through the door)', r.dashKept);
    line(
      'Collection table data, all 2,000 students, after a payment changed (through the door)',
      r.tableCold,
    );
    line('Collection table data, totals kept (through the door)', r.tableKept);
    await page.click('.tab-btn[data-tab="fees"]');
    const keys = await page.evaluate(typeAndTime, ['ramesh', 'sharma 1', '12', 'zz']);
    line(`Search keystroke to the next painted frame, ${keys.length} keys`, keys);
    line(
      'A collection: receipt number, checked write, refreshed table and summary',
      await collections(page, students.slice(100, 100 + RUNS)),
    );
  } finally {
    await browser.close();
    await srv.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
