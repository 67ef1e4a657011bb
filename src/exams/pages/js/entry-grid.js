// The pieces the three grids of the marks entry page share: a student's row, number fields that
// never change by wheel, the row status, the save bar, the one save guard, the one keyboard rule
// for moving in a column, and what a save the engine stopped at a refused row shows.
(function () {
  'use strict';

  const el = window.makeElement;
  const figures = window.EntryFigures;

  // What a count of days may reach; the engine refuses more.
  const MOST_DAYS_IN_YEAR = '366';
  const SAVING = '⏳ Saving...';
  const SAVE_MARKS = '💾 Save All Marks';

  // One save at a time, whichever grid, button or key started it.
  const guard = saveGuard();

  function emptyState(icon, heading, text) {
    return window.emptyState(icon, heading, text, 'entry-empty');
  }

  // "No students found", in the class or in the chosen section.
  function noStudents(inClass) {
    return emptyState(
      '👥',
      'No students found',
      inClass ? 'There is no student in this class' : 'There is no student in this filter',
    );
  }

  // What a grid shows instead of rows when the class has no student, or none in the chosen
  // section; null when there are students to show.
  function noStudentsBox(cls, view) {
    if (!cls || !cls.students.length) return noStudents(true);
    return view.length ? null : noStudents(false);
  }

  function academicLink(before, linkText, after) {
    const p = el('p', '', before);
    const a = el('a', '', linkText);
    a.href = 'academic.html';
    p.appendChild(a);
    if (after) p.appendChild(document.createTextNode(after));
    return p;
  }

  function photoCell(student) {
    const td = el('td', 'col-photo');
    if (student.photo) {
      const img = el('img', 'thumb');
      img.src = student.photo;
      img.alt = '';
      img.loading = 'lazy';
      td.appendChild(img);
    } else {
      td.appendChild(el('div', 'thumb-none', '👤'));
    }
    return td;
  }

  // A student's row: photo, name and roll number; the grid adds its own cells.
  function studentRow(student) {
    const tr = el('tr');
    tr.setAttribute('data-sid', student.id);
    tr.appendChild(photoCell(student));
    tr.appendChild(el('td', 'student-name fw-600', student.name));
    tr.appendChild(el('td', '', student.rollNo || '—'));
    return tr;
  }

  // A grid: its table in a scrolling frame, with the photo column and the given headings (texts or
  // cells). Answers {wrap, tbody}; the rows go into tbody (of the given id).
  function entryTable(tableClass, bodyId, headings) {
    const wrap = el('div', 'table-wrap');
    const table = el('table', 'entry-table ' + tableClass);
    const head = el('tr');
    head.appendChild(el('th', 'col-photo'));
    headings.forEach(function (h) {
      head.appendChild(typeof h === 'string' ? el('th', '', h) : h);
    });
    const thead = el('thead');
    thead.appendChild(head);
    table.appendChild(thead);
    const tbody = el('tbody');
    tbody.id = bodyId;
    table.appendChild(tbody);
    wrap.appendChild(table);
    return { wrap: wrap, tbody: tbody };
  }

  function rowsOf(bodyId) {
    return Array.prototype.slice.call(document.querySelectorAll('#' + bodyId + ' tr'));
  }

  function chip(value, label, id) {
    const c = el('div', 'figure-chip');
    const v = el('div', 'figure-value', String(value));
    if (id) v.id = id;
    c.appendChild(v);
    c.appendChild(el('div', 'figure-label', label));
    return c;
  }

  function setStatus(cell, kind) {
    cell.className = 'row-status ' + kind;
    cell.textContent = kind === 'saved' ? '✓ Saved' : kind === 'unsaved' ? '● Unsaved' : 'Not saved';
  }

  function saveBar(infoId, buttons) {
    const bar = el('div', 'save-bar');
    const info = el('div', 'save-bar-info');
    info.id = infoId;
    bar.appendChild(info);
    const actions = el('div', 'save-bar-actions');
    buttons.forEach(function (b) {
      actions.appendChild(b);
    });
    bar.appendChild(actions);
    return bar;
  }

  function button(text, className, id, onClick) {
    const b = el('button', 'btn ' + className, text);
    b.type = 'button';
    b.id = id;
    b.addEventListener('click', onClick);
    return b;
  }

  // A number field that never changes its number by wheel or arrow keys.
  function numberField(value, max, placeholder) {
    const input = el('input');
    input.type = 'number';
    input.min = '0';
    if (max !== null && max !== undefined) input.max = max;
    input.step = 'any';
    input.placeholder = placeholder;
    input.value = value;
    input.addEventListener(
      'wheel',
      function (e) {
        if (document.activeElement === input) e.preventDefault();
      },
      { passive: false },
    );
    return input;
  }

  // What a number field shows of a stored value: the number, or nothing when it is none.
  function shownNumber(stored) {
    return figures.showableNumber(stored) ? String(stored) : '';
  }

  // A field the save would refuse: text that is no number, below zero or (with a maximum) above it.
  function outlineRefusable(field, max) {
    field.classList.toggle(
      'over-max',
      field.validity.badInput ||
        (max !== null && figures.overMax(field.value, max)) ||
        field.value.trim().charAt(0) === '-',
    );
  }

  function plainText(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  // A stored value the cell cannot show stays in the record until the user changes the cell
  // (`until`: "you type a mark"); a choice list names it in its empty choice.
  function keepStored(field, stored, noneOption, until) {
    field.dataset.kept = '1';
    field.classList.add('kept-value');
    field.title = 'Stored value "' + plainText(stored) + '" is kept until ' + until;
    if (noneOption) noneOption.textContent = '— (' + plainText(stored) + ')';
    else field.placeholder = plainText(stored);
  }

  // Runs one save under the page's one guard: the button shows it is busy (busyText, when given); a
  // failure is said with what could not be done, and the button comes back either way.
  function guarded(buttonEl, busyText, what, work) {
    return guard.run(buttonEl, busyText, function () {
      return work().catch(function (err) {
        console.error(what + ':', err);
        showToast(what + ': ' + errorMessage(err), 'error', 6000);
      });
    });
  }

  function reportNotInClass(ids) {
    if (!ids || !ids.length) return;
    showToast(
      ids.length +
        (ids.length === 1 ? ' student is' : ' students are') +
        ' no longer in this class and ' +
        (ids.length === 1 ? 'was' : 'were') +
        ' not saved; choose the class again.',
      'warning',
      6000,
    );
  }

  // A refused entry: the engine's message, the cursor in its field, the field outlined.
  function showRefusal(stop, field) {
    showToast(stop.message, 'error', 6000);
    if (field) {
      field.classList.add('over-max');
      field.focus();
    }
  }

  // A save the engine stopped at a refused row: the rows before it are written and their status
  // says so (savedKind(row), else 'saved'); the refused row is named and its field (fieldIn(row))
  // outlined; it and the rows after it stay as typed.
  function markStoppedRow(rows, stop, fieldIn, savedKind) {
    for (let i = 0; i < rows.length; i++) {
      if (Number(rows[i].getAttribute('data-sid')) === stop.studentId) {
        showRefusal(stop, fieldIn(rows[i]));
        return;
      }
      setStatus(rows[i].querySelector('.row-status'), savedKind ? savedKind(rows[i]) : 'saved');
    }
  }

  // The one keyboard rule of the grids: Enter and Down go to the row below, Up to the row above, in
  // the same column (fieldIn(row) names the field to go to, or none). A grid that wraps goes on from
  // the last row to the first and back; one that does not stays at its edge. Answers whether the key
  // was one of these.
  function moveInColumn(e, rows, idx, fieldIn, wrap) {
    let step;
    if (e.key === 'Enter' || e.key === 'ArrowDown') step = 1;
    else if (e.key === 'ArrowUp') step = -1;
    else return false;
    e.preventDefault();
    const r = wrap ? (idx + step + rows.length) % rows.length : idx + step;
    const field = rows[r] ? fieldIn(rows[r]) : null;
    if (field) field.focus();
    return true;
  }

  // What a grid holds typed and not saved: marked by typing, cleared by a save or by drawing the grid
  // afresh (which drops what was typed).
  function typedEntries() {
    let typed = false;
    return {
      mark: function () {
        typed = true;
      },
      clear: function () {
        typed = false;
      },
      any: function () {
        return typed;
      },
    };
  }

  // "12 entries filled · Ctrl+S to save": fields with text, or with text that is no number.
  function filledCount(fields) {
    let filled = 0;
    fields.forEach(function (f) {
      if (f.value !== '' || (f.validity && f.validity.badInput)) filled++;
    });
    return filled;
  }

  window.EntryGrid = {
    $: function (id) {
      return document.getElementById(id);
    },
    el: el,
    figures: figures,
    MOST_DAYS_IN_YEAR: MOST_DAYS_IN_YEAR,
    SAVING: SAVING,
    SAVE_MARKS: SAVE_MARKS,
    isBusy: guard.isBusy,
    emptyState: emptyState,
    noStudents: noStudents,
    noStudentsBox: noStudentsBox,
    academicLink: academicLink,
    studentRow: studentRow,
    entryTable: entryTable,
    rowsOf: rowsOf,
    chip: chip,
    setStatus: setStatus,
    saveBar: saveBar,
    button: button,
    numberField: numberField,
    shownNumber: shownNumber,
    outlineRefusable: outlineRefusable,
    plainText: plainText,
    keepStored: keepStored,
    guarded: guarded,
    reportNotInClass: reportNotInClass,
    showRefusal: showRefusal,
    markStoppedRow: markStoppedRow,
    moveInColumn: moveInColumn,
    filledCount: filledCount,
    typedEntries: typedEntries,
  };
})();
