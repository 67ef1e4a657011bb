// Permission letters: the timetable is typed here for each printing and never stored; the engine
// makes the letters (one a ticked student) and the page prints them through its own print command.
(function () {
  'use strict';

  window.defineCommands(['getLetterStudents', 'getPermissionLetters']);

  const EXAM_NAMES = {
    fa: [
      ['FA-1', 'FA1'],
      ['FA-2', 'FA2'],
      ['FA-3', 'FA3'],
    ],
    sa: [
      ['SA-1 (Term 1)', 'SA1'],
      ['SA-2 (Term 2)', 'SA2'],
    ],
  };
  const SCHEDULE_TITLES = {
    fa: '📅 Exam Schedule (2-3 subjects in one day)',
    sa: '📅 Exam Schedule (One subject in one day)',
  };
  // Each row's controls, left to right: [field, label, type, placeholder].
  const ROW_SHAPES = {
    fa: [
      ['subj', 'Subject(s)', 'text', 'e.g. Hindi, English'],
      ['date', 'Date', 'date', ''],
      ['time', 'Time', 'text', '10:00 AM'],
    ],
    sa: [
      ['date', 'Date', 'date', ''],
      ['time', 'Time', 'text', '10:00 AM'],
      ['subj', 'Subject', 'text', 'Subject name'],
    ],
  };

  const el = window.makeElement;
  const cls = document.getElementById('cls');
  const examType = document.getElementById('examType');
  const examName = document.getElementById('examName');
  const examNameGroup = document.getElementById('examNameGroup');
  const session = document.getElementById('session');
  const mainArea = document.getElementById('mainArea');
  const rowsBox = document.getElementById('scheduleRows');
  const list = document.getElementById('studentList');
  const preview = document.getElementById('letterPreview');
  const printArea = document.getElementById('printArea');

  let students = []; // the chosen class's, in roll order: { id, rollNo, name, section }
  const ticked = new Set();
  let type = '';
  let nextRowId = 1;
  let loading = 0;

  function onClassChange() {
    if (!cls.value) {
      // Nothing to load; without a class there is nothing to show either.
      checkShowMain();
      return Promise.resolve();
    }
    const mine = ++loading;
    return getLetterStudents(Number(cls.value))
      .then(function (found) {
        if (mine !== loading) return;
        students = found || [];
        ticked.clear();
        students.forEach(function (s) {
          ticked.add(s.id);
        });
        renderStudentList();
        checkShowMain();
      })
      .catch(function (err) {
        console.error('Permission letter students:', err);
        showToast('Students could not be read: ' + errorMessage(err), 'error');
      });
  }

  function onExamChange() {
    type = examType.value;
    examName.replaceChildren();
    if (!type) {
      examNameGroup.classList.add('hidden');
    } else {
      const none = el('option', null, '— Select —');
      none.value = '';
      examName.appendChild(none);
      EXAM_NAMES[type].forEach(function (n) {
        const o = el('option', null, n[0]);
        o.value = n[1];
        examName.appendChild(o);
      });
      examNameGroup.classList.remove('hidden');
    }
    checkShowMain();
  }

  function checkShowMain() {
    const ready = !!(cls.value && type && examName.value);
    mainArea.classList.toggle('hidden', !ready);
    if (ready) buildScheduleRows();
  }

  function buildScheduleRows() {
    rowsBox.replaceChildren();
    document.getElementById('scheduleTitle').textContent = SCHEDULE_TITLES[type] || '📅 Exam Schedule';
    const count = type === 'sa' ? 5 : 3;
    for (let i = 0; i < count; i++) addSubjectRow();
  }

  function addSubjectRow() {
    if (!type) return;
    const id = nextRowId++;
    const row = el('div', 'schedule-row');
    row.dataset.row = String(id);
    ROW_SHAPES[type].forEach(function (shape) {
      const group = el('div', 'form-group field-' + (shape[0] === 'subj' ? 'subject' : shape[0]));
      const input = el('input');
      input.type = shape[2];
      input.dataset.field = shape[0];
      input.id = 'row' + id + '-' + shape[0];
      if (shape[3]) input.placeholder = shape[3];
      input.autocomplete = 'off';
      const label = el('label', null, shape[1]);
      label.htmlFor = input.id;
      group.appendChild(label);
      group.appendChild(input);
      row.appendChild(group);
    });
    const remove = el('button', 'row-remove', '×');
    remove.type = 'button';
    remove.title = 'Remove';
    remove.setAttribute('aria-label', 'Remove row');
    remove.addEventListener('click', function () {
      removeRow(id);
    });
    row.appendChild(remove);
    rowsBox.appendChild(row);
  }

  function removeRow(id) {
    const row = rowsBox.querySelector('[data-row="' + id + '"]');
    if (row) row.remove();
  }

  function renderStudentList() {
    list.replaceChildren();
    if (!students.length) {
      list.appendChild(el('div', 'student-none', 'No students'));
      return;
    }
    students.forEach(function (s) {
      // A label: a click anywhere on the row, its box included, changes the tick once.
      const row = el('label', 'student-row');
      const box = el('input');
      box.type = 'checkbox';
      box.checked = ticked.has(s.id);
      box.addEventListener('change', function () {
        toggleStudent(s.id, box.checked);
      });
      const name = el('span', 'student-name');
      if (s.rollNo) name.appendChild(document.createTextNode(s.rollNo + '. '));
      name.appendChild(el('b', null, s.name));
      row.appendChild(box);
      row.appendChild(name);
      row.appendChild(el('span', 'student-section', s.section));
      list.appendChild(row);
    });
  }

  function toggleStudent(id, on) {
    if (on === undefined) on = !ticked.has(id);
    if (on) ticked.add(id);
    else ticked.delete(id);
  }

  function selectAllStudents(val) {
    students.forEach(function (s) {
      toggleStudent(s.id, !!val);
    });
    list.querySelectorAll('input[type="checkbox"]').forEach(function (box) {
      box.checked = !!val;
    });
  }

  function getSchedule() {
    return Array.prototype.map.call(rowsBox.querySelectorAll('.schedule-row'), function (row) {
      const entry = {};
      row.querySelectorAll('input').forEach(function (input) {
        entry[input.dataset.field] = input.value;
      });
      return entry;
    });
  }

  function tickedIds() {
    return students
      .filter(function (s) {
        return ticked.has(s.id);
      })
      .map(function (s) {
        return s.id;
      });
  }

  function letters(ids) {
    return getPermissionLetters(Number(cls.value), ids, {
      examType: type,
      examName: examName.value,
      session: session.value,
      schedule: getSchedule(),
    });
  }

  // The engine's letters are escaped throughout; their blocks and style are taken in as they are.
  function parse(doc) {
    return new DOMParser().parseFromString(doc.html, 'text/html');
  }

  function failed(what, err) {
    console.error(what + ':', err);
    showToast(what + ': ' + errorMessage(err), 'error');
  }

  function previewLetter() {
    const ids = tickedIds();
    if (!ids.length) {
      showToast('No student is selected', 'error');
      return Promise.resolve();
    }
    return letters(ids.slice(0, 1))
      .then(function (doc) {
        const sheet = parse(doc);
        const shown = [sheet.getElementById('pl-style')].concat(
          Array.prototype.slice.call(sheet.querySelectorAll('.pl-letter')),
        );
        preview.replaceChildren();
        shown.forEach(function (node) {
          if (node) preview.appendChild(document.importNode(node, true));
        });
      })
      .catch(function (err) {
        failed('The preview could not be made', err);
      });
  }

  // The print area keeps the letters until the next printing starts: the print dialog may stay
  // open for as long as the clerk likes, and it prints what the area holds when it is confirmed.
  function printLetters() {
    const ids = tickedIds();
    if (!ids.length) {
      showToast('No student is selected', 'error');
      return Promise.resolve();
    }
    printArea.replaceChildren();
    return letters(ids)
      .then(function (doc) {
        if (!doc.entries) {
          showToast('Enter at least one subject/date', 'error');
          return;
        }
        const sheet = parse(doc);
        const style = sheet.getElementById('pl-style');
        if (style) printArea.appendChild(document.importNode(style, true));
        sheet.querySelectorAll('.pl-block').forEach(function (block) {
          printArea.appendChild(document.importNode(block, true));
        });
        return new Promise(function (resolve) {
          setTimeout(function () {
            window.print();
            resolve();
          }, 300);
        });
      })
      .catch(function (err) {
        failed('The letters could not be made', err);
      });
  }

  cls.addEventListener('change', onClassChange);
  examType.addEventListener('change', onExamChange);
  examName.addEventListener('change', checkShowMain);
  document.getElementById('addRowBtn').addEventListener('click', addSubjectRow);
  document.getElementById('allBtn').addEventListener('click', function () {
    selectAllStudents(true);
  });
  document.getElementById('noneBtn').addEventListener('click', function () {
    selectAllStudents(false);
  });
  document.getElementById('previewBtn').addEventListener('click', previewLetter);
  document.getElementById('printBtn').addEventListener('click', printLetters);

  startPage(function () {
    return Promise.all([
      populateClassSelect(cls),
      sessionPreset(0).then(function (text) {
        session.value = text;
      }),
    ]);
  });

  Object.assign(window, {
    onClassChange: onClassChange,
    onExamChange: onExamChange,
    checkShowMain: checkShowMain,
    buildScheduleRows: buildScheduleRows,
    addSubjectRow: addSubjectRow,
    removeRow: removeRow,
    renderStudentList: renderStudentList,
    toggleStudent: toggleStudent,
    selectAllStudents: selectAllStudents,
    getSchedule: getSchedule,
    previewLetter: previewLetter,
    printLetters: printLetters,
  });
})();
