// The student register: the whole school read once, filtered and searched in memory on every
// keystroke, particulars, edit hand-off, cascade delete and the CSV export.
(function () {
  'use strict';

  window.defineCommands(['getStudentRegister', 'exportStudentsCsv']);

  const classNames = new Map(); // class id -> name
  let students = []; // register order (class name, then natural roll order), as the engine gives it
  // Each student's row is built once and reused, so a keystroke only re-arranges rows and the
  // photos already shown are never loaded again.
  const rows = new Map();
  const haystacks = new Map();

  const body = document.getElementById('studentsBody');
  const badge = document.getElementById('countBadge');
  const classFilter = document.getElementById('classFilter');
  const genderFilter = document.getElementById('genderFilter');
  const searchBox = document.getElementById('searchBox');

  const el = window.makeElement;
  const emptyState = window.emptyState;
  const shown = window.studentParticulars;
  const textOf = shown.textOf;
  const orDash = shown.orDash;
  const photoBox = shown.photoBox;
  const particulars = shown.particulars(editStudent);

  function className(s) {
    const name = classNames.get(s.classId);
    return name === undefined ? '' : name;
  }

  function haystack(s) {
    let h = haystacks.get(s.id);
    if (!h) {
      h = {
        name: textOf(s.name).toLowerCase(),
        roll: textOf(s.rollNo).toLowerCase(),
        phone: textOf(s.phone),
        sr: textOf(s.srNo).toLowerCase(),
        father: textOf(s.fatherName).toLowerCase(),
      };
      haystacks.set(s.id, h);
    }
    return h;
  }

  function actionButton(cls, text, action, id, title) {
    const b = el('button', 'btn btn-sm ' + cls, text);
    b.type = 'button';
    b.dataset.action = action;
    b.dataset.id = String(id);
    if (title) b.title = title;
    return b;
  }

  function buildRow(s) {
    const tr = el('tr');
    const photoCell = el('td', 'col-photo');
    photoCell.appendChild(photoBox(s.photo, s.id, 'thumb'));
    tr.appendChild(photoCell);

    const nameCell = el('td');
    nameCell.appendChild(el('div', 'student-name', orDash(s.name)));
    let sub = 'Roll: ' + orDash(s.rollNo);
    if (textOf(s.srNo) !== '') sub += ' · SR: ' + textOf(s.srNo);
    nameCell.appendChild(el('div', 'student-sub', sub));
    tr.appendChild(nameCell);

    const classCell = el('td', 'class-cell');
    classCell.appendChild(el('span', 'pill pill-blue', orDash(className(s))));
    if (textOf(s.section) !== '')
      classCell.appendChild(el('span', 'student-section', '- ' + textOf(s.section)));
    tr.appendChild(classCell);

    const genderCell = el('td');
    genderCell.appendChild(
      el('span', 'pill ' + (s.gender === 'Female' ? 'pill-green' : 'pill-blue'), orDash(s.gender)),
    );
    tr.appendChild(genderCell);

    tr.appendChild(el('td', 'nowrap', formatDate(s.dob)));
    tr.appendChild(el('td', textOf(s.phone) ? 'mono' : '', orDash(s.phone)));

    const actions = el('td');
    const wrap = el('div', 'td-actions');
    wrap.appendChild(actionButton('btn-outline', '👁 View', 'view', s.id));
    wrap.appendChild(actionButton('btn-outline', '✏️', 'edit', s.id, 'Edit'));
    wrap.appendChild(actionButton('btn-outline btn-delete', '🗑', 'delete', s.id, 'Delete'));
    actions.appendChild(wrap);
    tr.appendChild(actions);
    return tr;
  }

  function emptyRow() {
    const tr = el('tr', 'empty-row');
    const td = el('td');
    td.colSpan = 7;
    const box = emptyState('👨‍🎓', 'No students found');
    const p = el('p', null, 'Try changing filters or ');
    const link = el('a', null, 'register a new student');
    link.href = 'registration.html';
    p.appendChild(link);
    box.appendChild(p);
    td.appendChild(box);
    tr.appendChild(td);
    return tr;
  }

  // Rows drawn before the next paint; the rest follow in slices, one after each painted frame, so
  // that a keystroke never waits for two thousand rows to be laid out. A newer draw abandons the
  // slices of an older one.
  const FIRST_ROWS = 40;
  const SLICE_ROWS = 200;
  let drawing = 0;

  function rowsOf(list, from, to) {
    const frag = document.createDocumentFragment();
    for (let i = from; i < to && i < list.length; i++) {
      const s = list[i];
      let tr = rows.get(s.id);
      if (!tr) {
        tr = buildRow(s);
        rows.set(s.id, tr);
      }
      frag.appendChild(tr);
    }
    return frag;
  }

  // The students given are already in register order: filtering never changes it.
  function renderTable(list) {
    const draw = ++drawing;
    badge.textContent = String(list.length);
    if (list.length === 0) {
      body.replaceChildren(emptyRow());
      return;
    }
    body.replaceChildren(rowsOf(list, 0, FIRST_ROWS));
    let next = FIRST_ROWS;
    function afterPaint() {
      requestAnimationFrame(function () {
        setTimeout(more, 0);
      });
    }
    function more() {
      if (draw !== drawing || next >= list.length) return;
      body.appendChild(rowsOf(list, next, next + SLICE_ROWS));
      next += SLICE_ROWS;
      afterPaint();
    }
    afterPaint();
  }

  function applyFilters() {
    const cls = classFilter.value === '' ? null : Number(classFilter.value);
    const gender = genderFilter.value;
    const q = searchBox.value.trim().toLowerCase();
    const out = [];
    for (let i = 0; i < students.length; i++) {
      const s = students[i];
      if (cls !== null && s.classId !== cls) continue;
      if (gender && s.gender !== gender) continue;
      if (q) {
        const h = haystack(s);
        // Namesakes are told apart by their father's name.
        if (
          h.name.indexOf(q) < 0 &&
          h.father.indexOf(q) < 0 &&
          h.roll.indexOf(q) < 0 &&
          h.phone.indexOf(q) < 0 &&
          h.sr.indexOf(q) < 0
        )
          continue;
      }
      out.push(s);
    }
    renderTable(out);
  }

  function findStudent(id) {
    for (let i = 0; i < students.length; i++) if (students[i].id === id) return students[i];
    return null;
  }

  // The particulars of one student (student-particulars.js).
  function viewDetail(id) {
    const s = findStudent(Number(id));
    if (s) particulars.show(s, className(s));
  }

  function editStudent(id) {
    window.location.href = 'registration.html?edit=' + encodeURIComponent(String(id));
  }

  function deleteStudentConfirm(id, name) {
    const label = textOf(name);
    return confirmDeletion(
      'student',
      Number(id),
      [
        'Delete student ',
        { bold: label },
        '?\n',
        {
          note: "⚠️ All of the student's marks, fee payments, and transport records will also be deleted. This action cannot be undone!",
        },
      ],
      function () {
        const guard = window.registerWrites;
        guard.run(null, null, function () {
          return deleteStudentCascade(Number(id)).then(
            function (answer) {
              students = students.filter(function (s) {
                return s.id !== Number(id);
              });
              rows.delete(Number(id));
              haystacks.delete(Number(id));
              applyFilters();
              // Not waited for: its "↩ Undo" runs through the same guard.
              undoToast(label + ' and all linked data have been deleted', answer, {
                guard: guard,
                reload: reloadAfterUndo,
              });
            },
            function (err) {
              console.error('Student delete:', err);
              showToast('There was an error in delete: ' + err.message, 'error');
            },
          );
        });
      },
      'Delete',
    );
  }

  // One export at a time; the button waits meanwhile.
  const exportGuard = saveGuard();
  function exportCSV() {
    return exportGuard.run(document.getElementById('exportBtn'), null, function () {
      return exportStudentsCsv(utcOffsetMinutes())
        .then(function (file) {
          downloadBlob(new Blob([file.text], { type: 'text/csv;charset=utf-8' }), file.fileName);
          showToast('CSV exported successfully!');
        })
        .catch(function (err) {
          console.error('CSV export:', err);
          showToast('CSV export failed: ' + err.message, 'error');
        });
    });
  }

  body.addEventListener('click', function (e) {
    const b = e.target.closest('button[data-action]');
    if (!b) return;
    const id = Number(b.dataset.id);
    if (b.dataset.action === 'view') viewDetail(id);
    else if (b.dataset.action === 'edit') editStudent(id);
    else if (b.dataset.action === 'delete') {
      const s = findStudent(id);
      deleteStudentConfirm(id, s ? s.name : '');
    }
  });
  classFilter.addEventListener('change', applyFilters);
  genderFilter.addEventListener('change', applyFilters);
  searchBox.addEventListener('input', applyFilters);
  document.getElementById('exportBtn').addEventListener('click', exportCSV);
  document.getElementById('detailEdit').addEventListener('click', particulars.editFromDetail);

  // Also after an import or its undo: the register is read again whole.
  function loadRegister() {
    return getStudentRegister().then(function (register) {
      classNames.clear();
      rows.clear();
      haystacks.clear();
      const chosen = classFilter.value;
      while (classFilter.options.length > 1) classFilter.remove(1);
      register.classes.forEach(function (c) {
        classNames.set(c.id, c.name);
        const o = document.createElement('option');
        o.value = String(c.id);
        o.textContent = c.name;
        classFilter.appendChild(o);
      });
      classFilter.value = chosen;
      if (classFilter.value !== chosen) classFilter.value = '';
      students = register.students;
      applyFilters();
    });
  }

  // After an undo the register is read again, and the import's undo button may change with it.
  function reloadAfterUndo() {
    return Promise.all([loadRegister(), window.refreshUndoImport()]).catch(reportLoadFailure);
  }

  // The table says so too: an empty table would read as a school without students.
  function reportLoadFailure(err) {
    const tr = el('tr');
    const td = el('td', 'load-error', 'The students could not be read: ' + err.message);
    td.colSpan = 7;
    tr.appendChild(td);
    body.replaceChildren(tr);
    showToast('The students could not be read: ' + err.message, 'error');
  }

  Object.assign(window, {
    applyFilters: applyFilters,
    renderTable: renderTable,
    viewDetail: viewDetail,
    field: shown.field,
    closeDetail: particulars.close,
    editFromDetail: particulars.editFromDetail,
    editStudent: editStudent,
    deleteStudentConfirm: deleteStudentConfirm,
    exportCSV: exportCSV,
    photoSrc: shown.photoSrc,
    loadRegister: loadRegister,
  });

  startPage(
    function () {
      return Promise.all([loadRegister(), window.refreshUndoImport ? window.refreshUndoImport() : null]);
    },
    { onError: reportLoadFailure },
  );
})();
