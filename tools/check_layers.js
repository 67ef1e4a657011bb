// Reads every #include "..." under src/ and fails on one that runs up a layer or across between
// subsystems. Layers, from the bottom: shared rules, the record store, the door, the subsystems,
// and the two programs on top.
'use strict';
const fs = require('fs');
const path = require('path');

const SUBSYSTEMS = ['frame', 'academic', 'students', 'exams', 'fees', 'reports'];
const BELOW_SUBSYSTEMS = ['api', 'store', 'common'];

// Which folders of src/ each folder may include from (besides itself).
const ALLOWED = {
  common: [],
  store: ['common'],
  api: ['store', 'common'],
  server: BELOW_SUBSYSTEMS,
  host: BELOW_SUBSYSTEMS,
};
for (const s of SUBSYSTEMS) ALLOWED[s] = BELOW_SUBSYSTEMS;

const src = path.resolve(process.argv[2] || path.join(__dirname, '..', 'src'));

function walk(dir, out) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(full, out);
    else if (/\.(cpp|h)$/.test(entry.name)) out.push(full);
  }
  return out;
}

// The top folder of src/ that an include lands in: relative to the including file first, then to
// src/ itself (the programs write "api/dispatcher.h").
function targetLayer(file, included) {
  for (const base of [path.dirname(file), src]) {
    const resolved = path.resolve(base, included);
    if (fs.existsSync(resolved) && resolved.startsWith(src + path.sep))
      return path.relative(src, resolved).split(path.sep)[0];
  }
  return null; // generated or outside src/: not a layer
}

const faults = [];
for (const file of walk(src, [])) {
  const layer = path.relative(src, file).split(path.sep)[0];
  const allowed = ALLOWED[layer];
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  lines.forEach((line, i) => {
    const m = /^\s*#\s*include\s+"([^"]+)"/.exec(line);
    if (!m) return;
    const target = targetLayer(file, m[1]);
    if (target === null || target === layer) return;
    if (!allowed) {
      faults.push(`${path.relative(src, file)}:${i + 1}: ${layer}/ is not a known layer`);
    } else if (!allowed.includes(target)) {
      faults.push(`${path.relative(src, file)}:${i + 1}: ${layer}/ may not include ${target}/ ("${m[1]}")`);
    }
  });
}

if (faults.length) {
  console.log(faults.join('\n'));
  console.log(`Layers: ${faults.length} include(s) run up or across; see ALLOWED in tools/check_layers.js`);
  process.exit(1);
}
console.log('Layers: every include runs downwards');
