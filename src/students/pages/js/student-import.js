// Import of students from a CSV file: choose the file, match its columns to the form's fields,
// preview what would be written and which rows cannot be, then one import in one transaction, with
// progress, a summary and the skipped rows to download. The last import can be undone. Every check
// is the engine's; the page only shows what it answers.
(function () {
  'use strict';

  window.defineCommands(['previewStudentImport', 'importStudents', 'importStatus']);

  // The clerk's choice of columns, by heading, kept for the next import on this machine.
  const REMEMBERED = 'sorvint.importColumns';

  const el = window.makeElement;
  function $(id) {
    return document.getElementById(id);
  }

  let file = null; // {name, text}
  let headings = [];
  let columns = []; // the field each column fills, '' for none
  let preview = null;
  let step = 'choose';
  // One file read, import or undo at a time; previews are counted apart, as a newer one (a class
  // ticked meanwhile) replaces the one on its way. The register's deletes and every undo share it
  // (window.registerWrites).
  const guard = saveGuard();
  window.registerWrites = guard;
  let previewRun = 0;
  let previewShown = 0;
  let skipped = null; // {text, fileName} of the last import
  let fieldList = [];

  const dupChoice = radioChips('importDup', $('importDupChoice'));
  const dialog = pageDialog($('importModal'), function () {
    file = null;
    preview = null;
  });

  const count = window.importCount;
  const plural = window.importPlural;

  function busy() {
    return guard.isBusy() || previewShown !== previewRun;
  }

  function showStep(name) {
    step = name;
    document.querySelectorAll('#importModal .import-step').forEach(function (s) {
      s.classList.toggle('hidden', s.dataset.step !== name);
    });
    const next = $('importNext');
    $('importBack').classList.toggle(
      'hidden',
      name === 'choose' || name === 'progress' || name === 'summary',
    );
    $('importCancel').textContent = name === 'summary' ? 'Close' : 'Cancel';
    $('importCancel').disabled = name === 'progress';
    $('importSkippedBtn').classList.toggle('hidden', name !== 'summary' || !skipped);
    next.classList.toggle('hidden', name === 'choose' || name === 'progress' || name === 'summary');
    if (name === 'match') next.textContent = 'Next: Preview →';
    updateImportButton();
  }

  function updateImportButton() {
    const next = $('importNext');
    if (step !== 'preview') {
      next.disabled = busy();
      return;
    }
    const n = preview ? preview.adding + preview.updating : 0;
    next.textContent = '📥 Import ' + plural(n, 'student', 'students');
    next.disabled = busy() || n === 0;
  }

  function remembered() {
    try {
      const v = JSON.parse(window.localStorage.getItem(REMEMBERED) || '{}');
      return v && typeof v === 'object' ? v : {};
    } catch (e) {
      return {};
    }
  }

  function headingKey(h) {
    return String(h).trim().toLowerCase();
  }

  function remember() {
    try {
      const kept = remembered();
      headings.forEach(function (h, i) {
        kept[headingKey(h)] = columns[i];
      });
      window.localStorage.setItem(REMEMBERED, JSON.stringify(kept));
    } catch (e) {
      console.error('Import columns:', e); // the import itself does not depend on it
    }
  }

  function choice() {
    const create = [];
    document.querySelectorAll('#importClasses input:checked').forEach(function (box) {
      create.push(box.value);
    });
    return { columns: columns, createClasses: create, duplicates: dupChoice.value() || 'skip' };
  }

  function openImport() {
    if (busy()) return;
    file = null;
    preview = null;
    skipped = null;
    dupChoice.set('skip');
    $('importFile').value = '';
    showStep('choose');
    dialog.open();
  }

  // ---------- The file ----------

  function readFile(chosen) {
    if (!chosen || busy()) return;
    if (!/\.csv$/i.test(chosen.name)) {
      showToast('"' + chosen.name + '" is not a .csv file', 'error');
      return;
    }
    let read = false;
    return guard
      .run(null, null, function () {
        return readText(chosen).then(
          function () {
            read = true;
          },
          function (err) {
            console.error('Import file:', err);
            showToast('The file could not be read: ' + errorMessage(err), 'error', 6000);
          },
        );
      })
      .then(function () {
        if (read) showStep('match');
      });
  }

  function readText(chosen) {
    return chosen.arrayBuffer().then(function (bytes) {
      let text;
      try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch (e) {
        throw new Error('The file is not UTF-8 text: save it from the spreadsheet as "CSV UTF-8"');
      }
      return previewStudentImport(text, {}, todayLocalDate()).then(function (p) {
        file = { name: chosen.name, text: text };
        headings = p.headings;
        fieldList = p.fields;
        const kept = remembered();
        columns = p.columns.map(function (field, i) {
          const k = headingKey(headings[i]);
          return Object.prototype.hasOwnProperty.call(kept, k) ? kept[k] : field;
        });
        drawColumns(p);
      });
    });
  }

  // ---------- Matching ----------

  function drawColumns(p) {
    $('importFileName').textContent = '📄 ' + file.name + ' · ' + plural(p.rows, 'row', 'rows');
    const body = $('importColumns');
    body.replaceChildren();
    headings.forEach(function (h, i) {
      const tr = el('tr');
      tr.appendChild(el('td', 'import-heading', h === '' ? '(no heading)' : h));
      tr.appendChild(el('td', 'import-sample', p.sample[i] === undefined ? '' : String(p.sample[i])));
      const td = el('td');
      const sel = el('select');
      sel.setAttribute('aria-label', 'Field for column ' + (h || i + 1));
      sel.dataset.col = String(i);
      const none = el('option', null, '— Leave out —');
      none.value = '';
      sel.appendChild(none);
      p.fields.forEach(function (f) {
        const o = el('option', null, f.label);
        o.value = f.name;
        sel.appendChild(o);
      });
      sel.value = columns[i] || '';
      if (sel.value !== (columns[i] || '')) columns[i] = '';
      td.appendChild(sel);
      tr.appendChild(td);
      body.appendChild(tr);
    });
    drawMissing(p.fields);
  }

  // The required fields no column fills, named before the clerk goes on.
  function drawMissing(fields) {
    const required = [
      'className',
      'name',
      'rollNo',
      'gender',
      'dob',
      'phone',
      'address',
      'fatherName',
      'motherName',
    ];
    const labels = [];
    required.forEach(function (name) {
      if (columns.indexOf(name) >= 0) return;
      fields.forEach(function (f) {
        if (f.name === name) labels.push(f.label);
      });
    });
    const box = $('importMissing');
    box.textContent = labels.length ? '⚠️ No column fills: ' + labels.join(', ') : '';
    box.classList.toggle('hidden', labels.length === 0);
  }

  $('importColumns').addEventListener('change', function (e) {
    const sel = e.target.closest('select[data-col]');
    if (!sel) return;
    const i = Number(sel.dataset.col);
    // A field fills from one column: choosing it here leaves it out where it was.
    if (sel.value) {
      columns.forEach(function (c, j) {
        if (j !== i && c === sel.value) {
          columns[j] = '';
          const other = document.querySelector('#importColumns select[data-col="' + j + '"]');
          if (other) other.value = '';
        }
      });
    }
    columns[i] = sel.value;
    drawMissing(fieldList);
  });

  // ---------- Preview ----------

  function runPreview() {
    if (!file) return Promise.resolve();
    const run = ++previewRun;
    updateImportButton();
    return previewStudentImport(file.text, choice(), todayLocalDate())
      .then(function (p) {
        if (run !== previewRun) return;
        preview = p;
        previewShown = run;
        window.drawImportPreview(p);
        showStep('preview');
      })
      .catch(function (err) {
        if (run !== previewRun) return;
        previewShown = run;
        updateImportButton();
        console.error('Import preview:', err);
        showToast('The preview failed: ' + errorMessage(err), 'error', 6000);
      });
  }

  $('importClasses').addEventListener('change', runPreview);
  $('importDupChoice').addEventListener('change', runPreview);

  // ---------- Import ----------

  function showProgress(done, total, name) {
    const i = name ? Math.min(done + 1, total) : done;
    $('importProgressMsg').textContent = name ? 'Importing: ' + name : 'Importing...';
    $('importProgressBar').style.width = (total ? Math.round((i / total) * 100) : 0) + '%';
    $('importProgressCount').textContent = count(i) + ' / ' + count(total);
  }

  function summaryText(r) {
    return (
      plural(r.added, 'student added', 'students added') +
      ', ' +
      count(r.updated) +
      ' updated, ' +
      plural(r.skipped, 'row skipped', 'rows skipped') +
      (r.classesCreated ? ', ' + plural(r.classesCreated, 'class created', 'classes created') : '')
    );
  }

  function imported(r) {
    skipped = r.skippedCsv ? { text: r.skippedCsv, fileName: r.skippedFileName } : null;
    $('importSummary').textContent = summaryText(r);
    $('importSkippedNote').classList.toggle('hidden', !skipped);
    showStep('summary');
    const reload = function () {
      return Promise.all([window.loadRegister(), refreshUndoImport()]).catch(function (err) {
        showToast('The students could not be read: ' + errorMessage(err), 'error');
      });
    };
    // Not waited for: its "↩ Undo" runs through the same guard.
    undoToast(summaryText(r), r, { guard: guard, reload: reload, duration: 5000 });
    return reload();
  }

  function runImport() {
    if (busy() || !preview || preview.adding + preview.updating === 0) return;
    remember();
    const total = preview.adding + preview.updating;
    const text = file.text;
    const chosen = choice();
    let result = null;
    return guard
      .run(null, null, function () {
        showProgress(0, total, '');
        showStep('progress');
        return importStudents(text, chosen, todayLocalDate())
          .then(function (started) {
            return followJob('importStatus', started.jobId, function (status) {
              if (status.state === 'running') showProgress(status.done, status.total, status.name);
            });
          })
          .then(
            function (r) {
              result = r;
            },
            function (err) {
              console.error('Import:', err);
              showToast('The import failed and nothing was changed: ' + errorMessage(err), 'error', 6000);
            },
          );
      })
      .then(function () {
        if (result) return imported(result);
        showStep('preview');
      });
  }

  function downloadSkipped() {
    if (!skipped) return;
    downloadBlob(new Blob([skipped.text], { type: 'text/csv;charset=utf-8' }), skipped.fileName);
  }

  $('importNext').addEventListener('click', function () {
    if (busy()) return;
    if (step === 'match') runPreview();
    else if (step === 'preview') runImport();
  });
  $('importBack').addEventListener('click', function () {
    if (busy()) return;
    if (step === 'preview') showStep('match');
    else if (step === 'match') showStep('choose');
  });
  $('importSkippedBtn').addEventListener('click', downloadSkipped);
  $('importFile').addEventListener('change', function (e) {
    readFile(e.target.files && e.target.files[0]);
  });
  const drop = $('importDrop');
  drop.addEventListener('dragover', function (e) {
    e.preventDefault();
    drop.classList.add('dragging');
  });
  drop.addEventListener('dragleave', function () {
    drop.classList.remove('dragging');
  });
  drop.addEventListener('drop', function (e) {
    e.preventDefault();
    drop.classList.remove('dragging');
    readFile(e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0]);
  });
  // A file dropped beside the zone is not opened by the browser in place of the page.
  ['dragover', 'drop'].forEach(function (kind) {
    $('importModal').addEventListener(kind, function (e) {
      e.preventDefault();
    });
  });
  $('importBtn').addEventListener('click', openImport);

  const refreshUndoImport = window.setUpImportUndo(guard);
  window.refreshUndoImport = refreshUndoImport;
})();
