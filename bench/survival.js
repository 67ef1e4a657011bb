// Survival figures: the server is killed (SIGKILL) in the middle of a Replace All restore, of the
// deletion of a class of 2,000 students and of bursts of saves; after each restart every record
// must be wholly as before or wholly as after, and the file must pass SQLite's integrity check.
// Then 8 clients write for a while at once: every write that was answered must be there. The
// safety net's rounds come first: killed while a snapshot is written (before a full reset), during
// a restore from a snapshot and during an undo (of a class deletion, of a full reset).
//   Run: scripts/build && node bench/survival.js [rounds] [loadSeconds] [--safety-net-only]
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer } = require('../tests/e2e/server');

const root = path.resolve(__dirname, '..');
const rounds = Number(process.argv[2] || 5);
const loadSeconds = Number(process.argv[3] || 60);
const safetyNetOnly = process.argv.includes('--safety-net-only');

const kill = async (srv) => {
  const ended = new Promise((resolve) => srv.proc.once('exit', resolve));
  process.kill(srv.pid, 'SIGKILL');
  await ended;
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const STORES = [
  'school',
  'students',
  'classes',
  'subjects',
  'marks',
  'otherActivities',
  'workingDays',
  'oaSubjects',
  'fees',
  'feePayments',
  'receipts',
  'transportRoutes',
  'studentTransport',
  'transportPayments',
  'promotionHistory',
];

// Every store's records as text, by store: one fingerprint of the whole school.
async function snapshot(srv) {
  const out = {};
  for (const s of STORES) {
    const list = s === 'students' ? await srv.invoke('getAllStudents') : await srv.invoke('dbGetAll', s);
    out[s] = list.map((r) => JSON.stringify(r)).sort();
  }
  return out;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const count = (snap) => Object.values(snap).reduce((n, l) => n + l.length, 0);

async function integrity(srv) {
  // The engine's own check runs at every start; a damaged file would show here.
  const info = await srv.invoke('storeInfo');
  return info.damaged ? 'damaged: ' + info.message : 'ok';
}

async function restoreRound(dataDir, file, undo, before, after, delayMs) {
  let srv = await startServer({ dataDir });
  const job = await restoreFile(srv, file);
  await pause(delayMs);
  const state = (await srv.invoke('backupJobStatus', job, 0)).state;
  await kill(srv);
  srv = await startServer({ dataDir });
  const snap = await snapshot(srv);
  const result = {
    delayMs,
    stateAtKill: state,
    outcome: same(snap, before) ? 'before' : same(snap, after) ? 'after' : 'MIXED',
    check: await integrity(srv),
  };
  // Back to the state before, for the next round.
  if (result.outcome === 'after') await finish(srv, await restoreFile(srv, undo));
  await srv.stop(true);
  return result;
}

async function restoreFile(srv, file) {
  const text = fs.readFileSync(file, 'utf8');
  const id = await srv.invoke('restoreUploadBegin', 'backup.json', Buffer.byteLength(text));
  for (let at = 0; at < text.length; at += 4 << 20) {
    await srv.invoke('restoreUploadChunk', id, text.slice(at, at + (4 << 20)));
  }
  await srv.invoke('restoreUploadFinish', id);
  return srv.invoke('restoreRun', id, 'replace');
}

async function finish(srv, job) {
  while ((await srv.invoke('backupJobStatus', job, 0)).state === 'running') await pause(50);
}

async function exportFile(srv, file) {
  const { jobId } = await srv.invoke('backupExportStart', [
    'school',
    'students',
    'academic',
    'exams',
    'fees',
    'transport',
  ]);
  while ((await srv.invoke('backupJobStatus', jobId, 0)).state === 'running') await pause(50);
  const out = fs.openSync(file, 'w');
  for (let offset = 0; ;) {
    const piece = await srv.invoke('backupExportPiece', jobId, offset);
    fs.writeSync(out, piece.text);
    offset = piece.next;
    if (offset === piece.size) break;
  }
  fs.closeSync(out);
}

async function deletionRound(dataDir, undo, delayMs) {
  let srv = await startServer({ dataDir });
  const classes = await srv.invoke('getAllClasses');
  const biggest = [];
  for (const c of classes) biggest.push([(await srv.invoke('getStudentsByClass', c.id)).length, c.id]);
  biggest.sort((a, b) => b[0] - a[0]);
  const [students, classId] = biggest[0];
  const before = await snapshot(srv);
  const request = srv.invoke('deleteClassCascade', classId).catch(() => 'cut off');
  await pause(delayMs);
  await kill(srv);
  await request;
  srv = await startServer({ dataDir });
  const left = (await srv.invoke('getStudentsByClass', classId)).length;
  const classLeft = !!(await srv.invoke('getClass', classId));
  const outcome = left === students && classLeft ? 'before' : left === 0 && !classLeft ? 'after' : 'MIXED';
  const snap = await snapshot(srv);
  const result = { delayMs, students, outcome, check: await integrity(srv) };
  if (outcome === 'after') await finish(srv, await restoreFile(srv, undo));
  else if (outcome === 'before' && !same(snap, before)) result.outcome = 'MIXED';
  await srv.stop(true);
  return result;
}

async function burstRound(dataDir, delayMs) {
  let srv = await startServer({ dataDir });
  const classId = await srv.invoke('saveClass', { name: 'Burst', sections: ['A'] });
  const ids = [];
  for (let i = 0; i < 50; i++)
    ids.push(await srv.invoke('saveStudent', { name: 'B' + i, classId, a: 0, b: 0 }));
  // 50 students rewritten over and over, each write with a = b = its generation.
  let stop = false;
  const writers = ids.map(async (id) => {
    for (let g = 1; !stop; g++) {
      try {
        await srv.invoke('saveStudent', { id, name: 'B', classId, a: g, b: g, pad: 'x'.repeat(2000) });
      } catch (e) {
        return;
      }
    }
  });
  await pause(delayMs);
  await kill(srv);
  stop = true;
  await Promise.all(writers);
  srv = await startServer({ dataDir });
  const torn = (await srv.invoke('getStudentsByClass', classId)).filter((s) => s.a !== s.b).length;
  const result = { delayMs, students: ids.length, torn, check: await integrity(srv) };
  await srv.invoke('deleteClassCascade', classId);
  await srv.stop(true);
  return result;
}

// The safety net: a copy of a prepared data folder per round (its files copied while no server has
// them open), killed in the middle of a snapshot, of a restore from a snapshot and of an undo.
function roundFolder(from) {
  const to = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-survival-round-'));
  fs.cpSync(from, to, { recursive: true, filter: (f) => path.basename(f) !== 'sorvint.lock' });
  return to;
}

// Whether every snapshot file of the folder is whole: it passes the check and says what it is (a
// file that does not is what the list would show half-written). Work files are counted apart.
function snapshotFiles(dataDir) {
  const dir = path.join(dataDir, 'snapshots');
  const names = fs.existsSync(dir) ? fs.readdirSync(dir) : [];
  let whole = 0;
  let broken = 0;
  for (const name of names.filter((n) => n.endsWith('.sqlite'))) {
    try {
      const out = execFileSync(
        'sqlite3',
        [
          '-readonly',
          path.join(dir, name),
          "PRAGMA quick_check; SELECT value FROM sorvint_snapshot WHERE key = 'kind';",
        ],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
      ).split('\n');
      if (out[0] === 'ok' && out[1]) whole++;
      else broken++;
    } catch (e) {
      broken++;
    }
  }
  return { whole, broken, workFiles: names.filter((n) => n.endsWith('.part')).length };
}

async function killedRound(prepared, delayMs, before, after, act) {
  const dataDir = roundFolder(prepared);
  let srv = await startServer({ dataDir });
  const request = act(srv).catch(() => 'cut off');
  await pause(delayMs);
  await kill(srv);
  await request;
  srv = await startServer({ dataDir });
  const snap = await snapshot(srv);
  const result = {
    delayMs,
    outcome: same(snap, before) ? 'before' : same(snap, after) ? 'after' : 'MIXED',
    check: await integrity(srv),
    snapshots: snapshotFiles(dataDir),
  };
  await srv.stop();
  return result;
}

async function safetyNetRounds(seededDir, rounds) {
  // Prepared: the seeded school (A), then a class deleted (B, kept for its undo, after a snapshot of A).
  const prepared = roundFolder(seededDir);
  let srv = await startServer({ dataDir: prepared });
  const a = await snapshot(srv);
  const classes = await srv.invoke('getAllClasses');
  const { undo } = await srv.invoke('deleteClassCascade', classes[0].id);
  const b = await snapshot(srv);
  await srv.stop(true);
  const [copyOfA] = fs.readdirSync(path.join(prepared, 'snapshots')).filter((n) => n.endsWith('.sqlite'));
  const empty = Object.fromEntries(STORES.map((s) => [s, []]));
  // Prepared too: B, then everything deleted by a full reset (kept for its undo).
  const wiped = roundFolder(prepared);
  srv = await startServer({ dataDir: wiped });
  const reset = (await srv.invoke('resetAllStores')).undo;
  await srv.stop(true);

  const report = { snapshot: [], restoreOfASnapshot: [], undoOfADeletion: [], undoOfAReset: [] };
  for (let i = 0; i < rounds; i++) {
    const delayMs = 5 + i * 30;
    // A full reset waits for its snapshot: killed while it is written, or during the reset after it.
    report.snapshot.push(await killedRound(prepared, delayMs, b, empty, (s) => s.invoke('resetAllStores')));
    report.restoreOfASnapshot.push(
      await killedRound(prepared, delayMs, b, a, (s) => s.invoke('restoreSnapshot', copyOfA, 330)),
    );
    report.undoOfADeletion.push(
      await killedRound(prepared, delayMs, b, a, (s) => s.invoke('undoLastAction', undo.id)),
    );
    report.undoOfAReset.push(
      await killedRound(wiped, delayMs, empty, b, (s) => s.invoke('undoLastAction', reset.id)),
    );
  }
  fs.rmSync(prepared, { recursive: true, force: true });
  fs.rmSync(wiped, { recursive: true, force: true });
  return report;
}

async function loadRun(seconds) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-load-'));
  const srv = await startServer({ dataDir });
  const acked = [];
  let errors = 0;
  const end = Date.now() + seconds * 1000;
  await Promise.all(
    Array.from({ length: 8 }, async (_, client) => {
      for (let seq = 0; Date.now() < end; seq++) {
        try {
          const record = { client, seq, name: `c${client}-${seq}` };
          const id = await srv.invoke('dbAdd', 'workingDays', record);
          acked.push([id, record]);
        } catch (e) {
          errors++;
        }
      }
    }),
  );
  await srv.stop(true);
  const again = await startServer({ dataDir });
  const stored = new Map((await again.invoke('dbGetAll', 'workingDays')).map((r) => [r.id, r]));
  const lost = acked.filter(([id, r]) => !stored.has(id) || stored.get(id).name !== r.name).length;
  await again.stop();
  return {
    seconds,
    clients: 8,
    writesAnswered: acked.length,
    errors,
    lost,
    perSecond: Math.round(acked.length / seconds),
  };
}

function print(report) {
  for (const [name, list] of Object.entries(report)) {
    console.log(`\nkill -9 during ${name}:`);
    for (const r of list) console.log('  ' + JSON.stringify(r));
  }
}

async function main() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-survival-'));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvint-survival-file-'));
  execFileSync(path.join(root, 'build/bench/store_reads'), ['--seed', dataDir, '10']);
  try {
    if (safetyNetOnly) {
      print(await safetyNetRounds(dataDir, rounds));
      return;
    }
    // The school as seeded (state A) and with one class fewer (state B), and a backup of each.
    let srv = await startServer({ dataDir });
    const a = await snapshot(srv);
    const fileA = path.join(work, 'a.json');
    await exportFile(srv, fileA);
    const classes = await srv.invoke('getAllClasses');
    await srv.invoke('deleteClassCascade', classes[0].id);
    const b = await snapshot(srv);
    const fileB = path.join(work, 'b.json');
    await exportFile(srv, fileB);
    await srv.stop(true);
    console.log(
      `school: ${count(a)} records (${a.students.length} students); after a class deletion ${count(b)}`,
    );

    const report = await safetyNetRounds(dataDir, rounds);
    Object.assign(report, { restore: [], deletion: [], bursts: [] });
    // Restoring A over B, killed at several moments.
    for (let i = 0; i < rounds; i++)
      report.restore.push(await restoreRound(dataDir, fileA, fileB, b, a, 100 + i * 400));
    // A class of 2,000 students, deleted with everything of theirs.
    srv = await startServer({ dataDir });
    const big = await srv.invoke('saveClass', { name: 'Big', sections: ['A'] });
    for (let i = 0; i < 2000; i++) {
      await srv.invoke('saveStudent', { name: 'Pupil ' + i, classId: big, section: 'A', rollNo: i + 1 });
    }
    const fileBig = path.join(work, 'big.json');
    await exportFile(srv, fileBig);
    await srv.stop(true);
    for (let i = 0; i < rounds; i++) report.deletion.push(await deletionRound(dataDir, fileBig, 5 + i * 40));
    for (let i = 0; i < rounds; i++) report.bursts.push(await burstRound(dataDir, 200 + i * 300));
    print(report);
    console.log('\n8 clients writing:', JSON.stringify(await loadRun(loadSeconds)));
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
