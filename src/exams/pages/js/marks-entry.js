// Marks Entry: examination marks, activity entries and working days of a class. The engine gives
// the class in one answer, checks and writes each save in one transaction, and names a refused row;
// this script draws, moves the cursor, keeps the live figures and says what happened.
(function () {
  'use strict';

  defineCommands([
    'getMarksEntryClass',
    'getSubjectMarks',
    'saveExamMarks',
    'clearExamMarks',
    'saveActivityEntries',
    'saveWorkingDaysEntries',
  ]);

  const EXAMS = [
    ['fa1', 'FA1'],
    ['fa2', 'FA2'],
    ['sa1', 'SA1'],
    ['fa3', 'FA3'],
    ['sa2', 'SA2'],
  ];
  const GRADES = ['A+', 'A', 'B+', 'B', 'C', 'D', 'E'];
  const SAVE_MARKS = '💾 Save All Marks';
  const SAVE_WD = '💾 Save All';
  const SAVING = '⏳ Saving...';

  const el = window.makeElement;
  function $(id) {
    return document.getElementById(id);
  }

  // What the page holds: the class answer of the engine, the chosen subject and its records.
  let cls = null;
  let subject = null; // {id, name, maxima}
  let marks = {};
  let exam = 'fa1';
  // Typed and not saved, per tab; a redraw of a tab drops its entries, so it clears its flag.
  let unsaved = false;
  let oaUnsaved = false;
  let wdUnsaved = false;
  let tab = 'examination';
  let loadSeq = 0;
  // One save at a time, whichever button or key started it.
  const guard = saveGuard();

  function studentsOnView() {
    if (!cls) return [];
    const section = $('sectionSelect').value;
    return cls.students.filter(function (s) {
      return !section || s.section === section;
    });
  }

  // ---------- Exact numbers for the live figures ----------

  // The text of a number field as an exact decimal {n: BigInt, scale}, or null.
  function exactOf(text) {
    const m = /^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d{1,3}))?\s*$/.exec(String(text));
    if (!m || (m[2] === '' && (m[3] === undefined || m[3] === ''))) return null;
    let digits = m[2] + (m[3] || '');
    let scale = (m[3] || '').length - (m[4] ? Number(m[4]) : 0);
    if (scale < 0) {
      digits += '0'.repeat(-scale);
      scale = 0;
    }
    const n = BigInt(digits || '0');
    return { n: m[1] === '-' ? -n : n, scale: scale };
  }

  // The mean of exact decimals with one decimal place, halves up, or '—' for none.
  function meanText(values) {
    if (!values.length) return '—';
    let scale = 0;
    values.forEach(function (v) {
      if (v.scale > scale) scale = v.scale;
    });
    let sum = BigInt(0);
    values.forEach(function (v) {
      sum += v.n * BigInt(10) ** BigInt(scale - v.scale);
    });
    const negative = sum < BigInt(0);
    const num = (negative ? -sum : sum) * BigInt(10);
    const den = BigInt(values.length) * BigInt(10) ** BigInt(scale);
    const tenths = (BigInt(2) * num + den) / (BigInt(2) * den);
    return (negative && tenths > BigInt(0) ? '-' : '') + tenths / BigInt(10) + '.' + (tenths % BigInt(10));
  }

  function overMax(text, max) {
    const v = exactOf(text);
    const m = exactOf(max);
    if (!v || !m) return false;
    const scale = Math.max(v.scale, m.scale);
    return v.n * BigInt(10) ** BigInt(scale - v.scale) > m.n * BigInt(10) ** BigInt(scale - m.scale);
  }

  // A stored value a number field can show: a number, or text that reads as one.
  function showableNumber(v) {
    return typeof v === 'number' || (typeof v === 'string' && exactOf(v) !== null);
  }
  function storedEmpty(v) {
    return v === undefined || v === null || v === '';
  }

  // ---------- Shared drawing ----------

  function emptyState(icon, heading, text) {
    return window.emptyState(icon, heading, text, 'entry-empty');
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
  // What a count of days may reach; the engine refuses more.
  const MOST_DAYS_IN_YEAR = '366';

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

  function plainText(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  // Runs one save under the page's one guard: the button shows it is busy; a failure is said with
  // what could not be done, and the button comes back either way.
  function guarded(buttonEl, busyText, what, work) {
    return guard.run(buttonEl, busyText, function () {
      return work().catch(function (err) {
        console.error(what + ':', err);
        showToast(what + ': ' + (err && err.message ? err.message : String(err)), 'error', 6000);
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

  // A refused row: the engine's message, the cursor in its field, the field outlined.
  function showRefusal(stop, field) {
    showToast(stop.message, 'error', 6000);
    if (field) {
      field.classList.add('over-max');
      field.focus();
    }
  }

  // ---------- Unsaved entries ----------

  // "You have filled in marks and working days that have not been saved. Do you want to …?"
  function unsavedQuestion(doing, examOnly) {
    const what = [];
    if (unsaved) what.push('marks');
    if (!examOnly && oaUnsaved) what.push('activity entries');
    if (!examOnly && wdUnsaved) what.push('working days');
    return (
      'You have filled in ' +
      what.join(' and ').replace(/ and (?=.* and )/, ', ') +
      ' that have not been saved. Do you want to ' +
      doing +
      '?'
    );
  }
  function anyUnsaved() {
    return unsaved || oaUnsaved || wdUnsaved;
  }
  // Resolves true when nothing typed would be lost, or the clerk chose to leave it.
  function mayDrop(dirty, doing, examOnly) {
    return dirty ? askToLeave(unsavedQuestion(doing, examOnly)) : Promise.resolve(true);
  }

  // The value each selector had when the page last drew from it: after "Stay" it goes back to it.
  const drawnFrom = { classSelect: '', subjectSelect: '', sectionSelect: '' };
  function guardSelector(id, dirty, doing, run, examOnly) {
    const select = $(id);
    select.addEventListener('change', function () {
      const wanted = select.value;
      const ask = dirty(wanted);
      if (ask) select.value = drawnFrom[id];
      mayDrop(ask, doing, examOnly).then(function (leave) {
        if (!leave) return;
        select.value = wanted;
        drawnFrom[id] = wanted;
        run();
      });
    });
  }

  // ---------- Selectors and tabs ----------

  function waitingStates() {
    const examBody = $('examBody');
    examBody.textContent = '';
    examBody.appendChild(
      emptyState(
        '📝',
        'Select class and subject',
        'After selecting the class and subject, the marks entry form will be displayed',
      ),
    );
    const oa = $('oaBody');
    oa.textContent = '';
    oa.appendChild(
      emptyState(
        '🎯',
        'Select class',
        'After selecting the class, the other activities marks entry form will be displayed',
      ),
    );
    const wd = $('wdBody');
    wd.textContent = '';
    wd.appendChild(
      emptyState('📅', 'Select class', 'After selecting the class, the working days form will be shown.'),
    );
  }

  function resetSelect(select, text, enabled) {
    select.textContent = '';
    const o = el('option', '', text);
    o.value = '';
    select.appendChild(o);
    select.disabled = !enabled;
  }

  function switchTab(name) {
    tab = name;
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      const on = b.getAttribute('data-tab') === name;
      b.classList.toggle('active', on);
      b.setAttribute('aria-selected', on ? 'true' : 'false');
    });
    document.querySelectorAll('.tab-panel').forEach(function (p) {
      p.classList.toggle('active', p.id === 'tab-' + name);
    });
    // Drawn afresh on opening, unless it holds entries typed earlier.
    if (name === 'workingdays' && cls && !wdUnsaved) renderWorkingDaysUI();
  }

  async function onClassSelect() {
    const seq = ++loadSeq;
    const value = $('classSelect').value;
    cls = null;
    subject = null;
    marks = {};
    unsaved = oaUnsaved = wdUnsaved = false;
    drawnFrom.subjectSelect = drawnFrom.sectionSelect = '';
    // With a class chosen the header and figures draw compact, so that the rows get the screen.
    document.body.classList.toggle('class-chosen', !!value);
    resetSelect($('subjectSelect'), '— Select Subject —', !!value);
    resetSelect($('sectionSelect'), 'All Sections', false);
    $('examBody').textContent = '';
    $('examBody').appendChild(emptyState('📚', 'Now select the subject'));
    $('oaBody').textContent = '';
    $('oaBody').appendChild(emptyState('🎯', 'Class selected', 'Other activities marks entry is ready'));
    $('wdBody').textContent = '';
    $('wdBody').appendChild(emptyState('📅', 'Class selected', 'Working days data entry is ready'));
    if (!value) return;
    let answer;
    try {
      answer = await getMarksEntryClass(Number(value));
    } catch (err) {
      console.error('Marks entry class:', err);
      showToast('The class could not be loaded: ' + err.message, 'error', 6000);
      return;
    }
    if (seq !== loadSeq) return;
    cls = answer;
    if (!cls.subjects.length) {
      const body = $('examBody');
      body.textContent = '';
      const box = emptyState('📚', 'There is no subject in this class');
      box.appendChild(academicLink('Go to ', 'Academic Master', ' and add subjects'));
      body.appendChild(box);
    }
    cls.subjects.forEach(function (s) {
      const o = el('option', '', s.name + ' (' + s.type + ')');
      o.value = String(s.id);
      $('subjectSelect').appendChild(o);
    });
    cls.sections.forEach(function (s) {
      const o = el('option', '', 'Section ' + s);
      o.value = s;
      $('sectionSelect').appendChild(o);
    });
    $('sectionSelect').disabled = !cls.sections.length;
    renderOtherActivitiesUI();
    if (tab === 'workingdays') renderWorkingDaysUI();
  }

  async function onSubjectSelect() {
    const value = $('subjectSelect').value;
    if (!value || !cls) return;
    const seq = ++loadSeq;
    let answer;
    try {
      answer = await getSubjectMarks(cls.class.id, Number(value));
    } catch (err) {
      console.error('Subject marks:', err);
      showToast('The marks could not be loaded: ' + err.message, 'error', 6000);
      return;
    }
    if (seq !== loadSeq) return;
    subject = { id: Number(value), name: answer.subject.name, maxima: answer.maxima };
    marks = answer.marks;
    exam = 'fa1';
    unsaved = false;
    renderMarksUI();
  }

  function applyFilters() {
    unsaved = false;
    if (subject) renderMarksUI();
    renderOtherActivitiesUI();
    renderWorkingDaysUI();
  }

  function clearSelection() {
    mayDrop(anyUnsaved(), 'clear the selection').then(function (leave) {
      if (leave) clearSelectionNow();
    });
  }

  function clearSelectionNow() {
    loadSeq++;
    cls = null;
    subject = null;
    marks = {};
    unsaved = oaUnsaved = wdUnsaved = false;
    drawnFrom.classSelect = drawnFrom.subjectSelect = drawnFrom.sectionSelect = '';
    document.body.classList.remove('class-chosen');
    $('classSelect').value = '';
    resetSelect($('subjectSelect'), '— Select Subject —', false);
    resetSelect($('sectionSelect'), 'All Sections', false);
    waitingStates();
  }

  // ---------- Examination ----------

  function maxOf(key) {
    return subject && subject.maxima[key] !== undefined ? subject.maxima[key] : '0';
  }

  function examComplete(key) {
    const view = studentsOnView();
    return (
      view.length > 0 &&
      view.every(function (s) {
        const r = marks[s.id];
        return r && !storedEmpty(r[key]);
      })
    );
  }

  function renderMarksUI() {
    const body = $('examBody');
    body.textContent = '';
    unsaved = false;
    if (!subject || !cls) return;
    if (!cls.students.length) {
      body.appendChild(emptyState('👥', 'No students found', 'There is no student in this class'));
      return;
    }
    const view = studentsOnView();
    if (!view.length) {
      body.appendChild(emptyState('👥', 'No students found', 'There is no student in this filter'));
      return;
    }
    const max = maxOf(exam);

    const pills = el('div', 'exam-pills');
    EXAMS.forEach(function (e) {
      const p = el('button', 'exam-pill' + (e[0] === exam ? ' active' : ''));
      p.type = 'button';
      p.setAttribute('data-exam', e[0]);
      const label = el('span', 'exam-label', e[1]);
      if (examComplete(e[0])) label.appendChild(el('span', 'exam-done', '✓'));
      p.appendChild(label);
      p.appendChild(el('span', 'exam-max', 'MM: ' + maxOf(e[0])));
      p.addEventListener('click', function () {
        switchExam(e[0]);
      });
      pills.appendChild(p);
    });
    const chips = el('div', 'figure-chips');
    chips.appendChild(chip(view.length, 'Students', 'chipStudents'));
    chips.appendChild(chip(0, 'Marks filled', 'chipFilled'));
    chips.appendChild(chip(0, 'Absent', 'chipAbsent'));
    chips.appendChild(chip('—', 'Class avg', 'chipAvg'));
    const examHead = el('div', 'exam-head');
    examHead.appendChild(pills);
    examHead.appendChild(chips);
    body.appendChild(examHead);

    const wrap = el('div', 'table-wrap');
    const table = el('table', 'entry-table marks-table');
    const head = el('tr');
    head.appendChild(el('th', 'col-photo'));
    head.appendChild(el('th', '', 'Student Name'));
    head.appendChild(el('th', '', 'Roll No.'));
    const marksHead = el('th', '', 'Marks');
    marksHead.appendChild(el('span', 'pill pill-blue mm-badge', 'MM: ' + max));
    head.appendChild(marksHead);
    head.appendChild(el('th', '', 'Absent'));
    head.appendChild(el('th', '', 'Status'));
    const thead = el('thead');
    thead.appendChild(head);
    table.appendChild(thead);
    const tbody = el('tbody');
    tbody.id = 'marksBody';
    view.forEach(function (s, idx) {
      const r = marks[s.id] || null;
      const stored = r ? r[exam] : undefined;
      const absent = !!(r && r[exam + '_ab'] === true);
      const tr = el('tr');
      tr.setAttribute('data-sid', s.id);
      tr.appendChild(photoCell(s));
      tr.appendChild(el('td', 'student-name fw-600', s.name));
      tr.appendChild(el('td', '', s.rollNo || '—'));
      const tdMark = el('td');
      const input = numberField(showableNumber(stored) ? String(stored) : '', max, '—');
      input.className = 'mark-input';
      input.setAttribute('aria-label', 'Marks of ' + s.name);
      if (!storedEmpty(stored) && !showableNumber(stored)) {
        // Kept as stored until the user types a mark here.
        input.dataset.kept = '1';
        input.classList.add('kept-value');
        input.placeholder = plainText(stored);
        input.title = 'Stored value "' + plainText(stored) + '" is kept until you type a mark';
      }
      input.disabled = absent;
      input.addEventListener('input', function () {
        onMarkInput(input, tr);
      });
      input.addEventListener('keydown', function (e) {
        if (absentKey(e, tr)) return;
        moveToNext(e, idx);
      });
      tdMark.appendChild(input);
      tr.appendChild(tdMark);
      const tdAb = el('td');
      const toggle = el('button', 'absent-toggle' + (absent ? ' on' : ''), absent ? 'AB' : '—');
      toggle.type = 'button';
      toggle.setAttribute('aria-label', 'Absent: ' + s.name);
      toggle.setAttribute('aria-pressed', absent ? 'true' : 'false');
      toggle.addEventListener('click', function () {
        toggleAbsent(tr);
      });
      toggle.addEventListener('keydown', function (e) {
        moveFromToggle(e, idx);
      });
      tdAb.appendChild(toggle);
      tr.appendChild(tdAb);
      const status = el('td', 'row-status');
      setStatus(status, r && (!storedEmpty(stored) || absent) ? 'saved' : 'none');
      tr.appendChild(status);
      if (absent) tr.classList.add('is-absent');
      tbody.appendChild(tr);
    });
    table.appendChild(tbody);
    wrap.appendChild(table);
    body.appendChild(wrap);
    body.appendChild(
      saveBar('examInfo', [
        button('🗑 Clear this exam', 'btn-outline', 'clearExamBtn', clearExamMarks_),
        button(SAVE_MARKS, 'btn-primary', 'saveMarksBtn', saveAll),
      ]),
    );
    updateLiveStats();
  }

  function markRows() {
    return Array.prototype.slice.call(document.querySelectorAll('#marksBody tr'));
  }

  function updateLiveStats() {
    let absent = 0,
      filled = 0;
    const values = [];
    markRows().forEach(function (tr) {
      const input = tr.querySelector('.mark-input');
      if (tr.classList.contains('is-absent')) {
        absent++;
        return;
      }
      if (input.value !== '' || input.validity.badInput) filled++;
      const v = input.value === '' ? null : exactOf(input.value);
      if (v) values.push(v);
    });
    $('chipFilled').textContent = String(filled + absent);
    $('chipAbsent').textContent = String(absent);
    $('chipAvg').textContent = meanText(values);
    $('examInfo').textContent = filled + ' marks entered · ' + absent + ' absent · Ctrl+S to save';
  }
  const updateLiveStatsFromDOM = updateLiveStats;

  function onMarkInput(input, tr) {
    unsaved = true;
    input.dataset.touched = '1';
    input.classList.toggle(
      'over-max',
      input.validity.badInput || overMax(input.value, input.max) || input.value.trim().charAt(0) === '-',
    );
    setStatus(tr.querySelector('.row-status'), 'unsaved');
    updateLiveStatsFromDOM();
  }

  function moveToNext(e, idx) {
    let step = 0;
    if (e.key === 'Enter' || e.key === 'ArrowDown') step = 1;
    else if (e.key === 'ArrowUp') step = -1;
    else return;
    e.preventDefault();
    const rows = markRows();
    const target = rows[idx + step];
    if (!target) return;
    const input = target.querySelector('.mark-input');
    if (input && !input.disabled) input.focus();
  }

  // A in a mark field marks the student absent; the cursor waits on the row's AB toggle, where
  // Enter goes on down the column (Space would take the absence back).
  function absentKey(e, tr) {
    if ((e.key !== 'a' && e.key !== 'A') || e.ctrlKey || e.metaKey || e.altKey) return false;
    e.preventDefault();
    if (!tr.classList.contains('is-absent')) toggleAbsent(tr);
    tr.querySelector('.absent-toggle').focus();
    return true;
  }

  // Enter or Down on an AB toggle moves to the next row, Up to the row before, as in the mark
  // fields: to its mark field, or to its toggle when that student is absent. Enter never toggles.
  function moveFromToggle(e, idx) {
    let step = 0;
    if (e.key === 'Enter' || e.key === 'ArrowDown') step = 1;
    else if (e.key === 'ArrowUp') step = -1;
    else return;
    e.preventDefault();
    const target = markRows()[idx + step];
    if (!target) return;
    const input = target.querySelector('.mark-input');
    (input && !input.disabled ? input : target.querySelector('.absent-toggle')).focus();
  }

  function toggleAbsent(tr) {
    unsaved = true;
    const toggle = tr.querySelector('.absent-toggle');
    const input = tr.querySelector('.mark-input');
    const absent = !tr.classList.contains('is-absent');
    tr.classList.toggle('is-absent', absent);
    toggle.classList.toggle('on', absent);
    toggle.textContent = absent ? 'AB' : '—';
    toggle.setAttribute('aria-pressed', absent ? 'true' : 'false');
    input.value = '';
    input.dataset.touched = '1';
    input.classList.remove('over-max');
    input.disabled = absent;
    setStatus(tr.querySelector('.row-status'), 'unsaved');
    updateLiveStatsFromDOM();
  }

  function switchExam(key) {
    mayDrop(unsaved, 'switch the exam', true).then(function (leave) {
      if (!leave) return;
      exam = key;
      renderMarksUI();
    });
  }

  function saveAll() {
    if (!subject || !studentsOnView().length || !$('saveMarksBtn')) return;
    const btn = $('saveMarksBtn');
    return guarded(btn, SAVING, 'Marks could not be saved', async function () {
      const rows = markRows();
      const payload = rows.map(function (tr) {
        const input = tr.querySelector('.mark-input');
        return {
          studentId: Number(tr.getAttribute('data-sid')),
          mark: input.value,
          absent: tr.classList.contains('is-absent'),
          unreadable: input.validity.badInput,
          keep: input.dataset.kept === '1' && input.dataset.touched !== '1',
        };
      });
      const savedExam = exam;
      const r = await saveExamMarks(cls.class.id, subject.id, savedExam, payload);
      marks = r.marks;
      reportNotInClass(r.notInClass);
      if (r.stoppedAt) {
        // The rows before the refused one are written; it and the rows after stay as typed.
        for (let i = 0; i < rows.length; i++) {
          if (Number(rows[i].getAttribute('data-sid')) === r.stoppedAt.studentId) {
            showRefusal(r.stoppedAt, rows[i].querySelector('.mark-input'));
            break;
          }
          setStatus(rows[i].querySelector('.row-status'), 'saved');
        }
        return;
      }
      unsaved = false;
      showToast(r.saved + ' The students marks have been saved!', 'success');
      if (exam === savedExam) renderMarksUI();
    });
  }

  function clearExamMarks_() {
    if (!subject || guard.isBusy()) return;
    const key = exam;
    showConfirm(
      [{ bold: key.toUpperCase() }, ' Do you want to clear all the marks?'],
      function () {
        guarded($('clearExamBtn'), null, 'Marks could not be cleared', async function () {
          const ids = studentsOnView().map(function (s) {
            return s.id;
          });
          const r = await clearExamMarks(cls.class.id, subject.id, key, ids);
          marks = r.marks;
          unsaved = false;
          showToast('Marks cleared!', 'success');
          renderMarksUI();
        });
      },
      '🗑 Clear',
    );
  }

  // ---------- Other Activities ----------

  function oaStoredHasValue(rec) {
    if (!rec || !cls) return false;
    return cls.activities.some(function (a) {
      return !storedEmpty(rec[a.key]);
    });
  }

  function renderOtherActivitiesUI() {
    const body = $('oaBody');
    body.textContent = '';
    oaUnsaved = false;
    if (!cls || !cls.students.length) {
      body.appendChild(emptyState('👥', 'No students found', 'There is no student in this class'));
      return;
    }
    if (!cls.activities.length) {
      const box = emptyState('🎯', 'Koi activity define nahi hai');
      box.appendChild(
        academicLink('First add class other activities frm ', 'Academic Master → Other Activities'),
      );
      body.appendChild(box);
      return;
    }
    const view = studentsOnView();
    if (!view.length) {
      body.appendChild(emptyState('👥', 'No students found', 'There is no student in this filter'));
      return;
    }
    const chips = el('div', 'figure-chips two');
    chips.appendChild(chip(view.length, 'Students'));
    chips.appendChild(
      chip(
        view.filter(function (s) {
          return !!cls.activityRecords[s.id];
        }).length,
        'Records saved',
      ),
    );
    body.appendChild(chips);

    const wrap = el('div', 'table-wrap');
    const table = el('table', 'entry-table oa-table');
    const head = el('tr');
    head.appendChild(el('th', 'col-photo'));
    head.appendChild(el('th', '', 'Student Name'));
    head.appendChild(el('th', '', 'Roll No.'));
    cls.activities.forEach(function (a) {
      const th = el('th', '', a.name);
      th.appendChild(el('span', 'pill pill-blue mm-badge', a.type === 'marks' ? 'MM: ' + a.max : 'Grade'));
      head.appendChild(th);
    });
    head.appendChild(el('th', '', 'Status'));
    const thead = el('thead');
    thead.appendChild(head);
    table.appendChild(thead);
    const tbody = el('tbody');
    tbody.id = 'oaRows';
    view.forEach(function (s, rowIdx) {
      const rec = cls.activityRecords[s.id] || null;
      const tr = el('tr');
      tr.setAttribute('data-sid', s.id);
      tr.appendChild(photoCell(s));
      tr.appendChild(el('td', 'student-name fw-600', s.name));
      tr.appendChild(el('td', '', s.rollNo || '—'));
      const status = el('td', 'row-status');
      cls.activities.forEach(function (a, colIdx) {
        const td = el('td');
        const stored = rec ? rec[a.key] : undefined;
        let field;
        if (a.type === 'grade') {
          field = el('select', 'oa-input');
          const none = el('option', '', '—');
          none.value = '';
          field.appendChild(none);
          GRADES.forEach(function (g) {
            const o = el('option', '', g);
            o.value = g;
            field.appendChild(o);
          });
          const showable = GRADES.indexOf(stored) >= 0;
          field.value = showable ? stored : '';
          if (!storedEmpty(stored) && !showable) keepStored(field, stored, none);
          field.addEventListener('change', function () {
            onOAInput(field, tr, null);
          });
        } else {
          const showable = showableNumber(stored);
          field = numberField(showable ? String(stored) : '', a.max, '—');
          field.className = 'oa-input';
          if (!storedEmpty(stored) && !showable) keepStored(field, stored, null);
          field.addEventListener('input', function () {
            onOAInput(field, tr, a.max);
          });
          field.addEventListener('keydown', function (e) {
            moveToNextOA(e, rowIdx, colIdx);
          });
        }
        field.setAttribute('data-key', a.key);
        field.setAttribute('aria-label', a.name + ' of ' + s.name);
        td.appendChild(field);
        tr.appendChild(td);
      });
      setStatus(status, oaStoredHasValue(rec) ? 'saved' : 'none');
      tr.appendChild(status);
      tbody.appendChild(tr);
    });
    table.appendChild(tbody);
    wrap.appendChild(table);
    body.appendChild(wrap);
    body.appendChild(saveBar('oaInfo', [button(SAVE_MARKS, 'btn-primary', 'saveOABtn', saveAllOA)]));
    updateOALiveStats();
  }

  // A stored value the cell cannot show stays in the record until the user changes the cell.
  function keepStored(field, stored, noneOption) {
    field.dataset.kept = '1';
    field.classList.add('kept-value');
    field.title = 'Stored value "' + plainText(stored) + '" is kept until you change it';
    if (noneOption) noneOption.textContent = '— (' + plainText(stored) + ')';
    else field.placeholder = plainText(stored);
  }

  function oaRows() {
    return Array.prototype.slice.call(document.querySelectorAll('#oaRows tr'));
  }

  function updateOALiveStats() {
    let filled = 0;
    document.querySelectorAll('#oaRows .oa-input').forEach(function (f) {
      if (f.value !== '' || (f.validity && f.validity.badInput)) filled++;
    });
    $('oaInfo').textContent = filled + ' entries filled · Ctrl+S to save';
  }
  const updateOALiveStatsFromDOM = updateOALiveStats;

  function onOAInput(field, tr, max) {
    oaUnsaved = true;
    field.dataset.touched = '1';
    if (max !== null)
      field.classList.toggle(
        'over-max',
        field.validity.badInput || overMax(field.value, max) || field.value.trim().charAt(0) === '-',
      );
    setStatus(tr.querySelector('.row-status'), 'unsaved');
    updateOALiveStatsFromDOM();
  }

  function moveToNextOA(e, rowIdx, colIdx) {
    const rows = oaRows();
    const cols = cls.activities.length;
    let r = rowIdx,
      c = colIdx;
    if (e.key === 'Enter' || e.key === 'ArrowDown') r = (rowIdx + 1) % rows.length;
    else if (e.key === 'ArrowUp') r = (rowIdx - 1 + rows.length) % rows.length;
    else if (e.key === 'ArrowRight') c = (colIdx + 1) % cols;
    else if (e.key === 'ArrowLeft') c = (colIdx - 1 + cols) % cols;
    else return;
    e.preventDefault();
    const target = rows[r].querySelectorAll('.oa-input')[c];
    if (target) target.focus();
  }

  function saveAllOA() {
    if (!cls || !studentsOnView().length || !$('saveOABtn')) return;
    return guarded($('saveOABtn'), SAVING, 'Activity entries could not be saved', async function () {
      const rows = oaRows();
      const payload = rows.map(function (tr) {
        const values = {};
        const unreadable = [];
        tr.querySelectorAll('.oa-input').forEach(function (f) {
          const key = f.getAttribute('data-key');
          if (f.dataset.kept === '1' && f.dataset.touched !== '1') return;
          values[key] = f.value.trim();
          if (f.validity && f.validity.badInput) unreadable.push(key);
        });
        return { studentId: Number(tr.getAttribute('data-sid')), values: values, unreadable: unreadable };
      });
      const r = await saveActivityEntries(cls.class.id, payload);
      cls.activityRecords = r.records;
      reportNotInClass(r.notInClass);
      if (r.stoppedAt) {
        for (let i = 0; i < rows.length; i++) {
          if (Number(rows[i].getAttribute('data-sid')) === r.stoppedAt.studentId) {
            showRefusal(r.stoppedAt, rows[i].querySelector('[data-key="' + r.stoppedAt.key + '"]'));
            break;
          }
          setStatus(
            rows[i].querySelector('.row-status'),
            oaStoredHasValue(r.records[rows[i].getAttribute('data-sid')]) ? 'saved' : 'none',
          );
        }
        return;
      }
      showToast(r.saved + ' Students marks for other activities have been saved!', 'success');
      renderOtherActivitiesUI();
    });
  }

  // ---------- Working Days ----------

  function renderWorkingDaysUI() {
    const body = $('wdBody');
    body.textContent = '';
    wdUnsaved = false;
    if (!cls || !cls.students.length) {
      body.appendChild(emptyState('👥', 'No students found', 'There is no student in this class'));
      return;
    }
    const view = studentsOnView();
    if (!view.length) {
      body.appendChild(emptyState('👥', 'No students found', 'There is no student in this filter'));
      return;
    }
    const level = cls.workingDays.classLevel || {};
    const card = el('div', 'card wd-class-card');
    const header = el('div', 'card-header');
    header.appendChild(el('div', 'card-title', '📌 Class-Level Details (same for all)'));
    const levelStatus = el('span', 'row-status');
    levelStatus.id = 'wdClassStatus';
    setStatus(
      levelStatus,
      !storedEmpty(level.totalWorkingDays) || !storedEmpty(level.promotedTo) || !storedEmpty(level.resultDate)
        ? 'saved'
        : 'none',
    );
    header.appendChild(levelStatus);
    card.appendChild(header);
    const cardBody = el('div', 'card-body');
    function group(labelText, field) {
      const g = el('div', 'form-group');
      const label = el('label', '', labelText);
      label.htmlFor = field.id;
      g.appendChild(label);
      g.appendChild(field);
      field.addEventListener('input', wdClassChanged);
      return g;
    }
    const total = numberField(
      showableNumber(level.totalWorkingDays) ? String(level.totalWorkingDays) : '',
      MOST_DAYS_IN_YEAR,
      '0',
    );
    total.id = 'wdTotal';
    const promoted = el('input');
    promoted.type = 'text';
    promoted.id = 'wdPromoted';
    promoted.placeholder = 'e.g. Class 6';
    promoted.maxLength = 40;
    promoted.value = plainText(level.promotedTo);
    const classDate = el('input');
    classDate.type = 'date';
    classDate.id = 'wdClassDate';
    classDate.value = plainText(level.resultDate);
    cardBody.appendChild(group('Total Working Days', total));
    cardBody.appendChild(group('Promoted To', promoted));
    cardBody.appendChild(group('Result Date (Class)', classDate));
    card.appendChild(cardBody);
    body.appendChild(card);

    const wrap = el('div', 'table-wrap');
    const table = el('table', 'entry-table wd-table');
    const head = el('tr');
    head.appendChild(el('th', 'col-photo'));
    ['Student Name', 'Roll No.', 'Total Present', 'Result Date', 'Status'].forEach(function (t) {
      head.appendChild(el('th', '', t));
    });
    const thead = el('thead');
    thead.appendChild(head);
    table.appendChild(thead);
    const tbody = el('tbody');
    tbody.id = 'wdRows';
    view.forEach(function (s, idx) {
      const rec = cls.workingDays.students[s.id] || null;
      const tr = el('tr');
      tr.setAttribute('data-sid', s.id);
      tr.appendChild(photoCell(s));
      tr.appendChild(el('td', 'student-name fw-600', s.name));
      tr.appendChild(el('td', '', s.rollNo || '—'));
      const present = numberField(
        rec && showableNumber(rec.totalPresent) ? String(rec.totalPresent) : '',
        MOST_DAYS_IN_YEAR,
        '—',
      );
      present.className = 'wd-present';
      present.setAttribute('aria-label', 'Total Present of ' + s.name);
      present.addEventListener('input', function () {
        onWDInput(tr);
      });
      present.addEventListener('keydown', function (e) {
        moveToNextWD(e, idx);
      });
      const tdP = el('td');
      tdP.appendChild(present);
      tr.appendChild(tdP);
      const date = el('input', 'wd-date');
      date.type = 'date';
      date.value = rec ? plainText(rec.resultDate) : '';
      date.setAttribute('aria-label', 'Result Date of ' + s.name);
      date.addEventListener('change', function () {
        onWDInput(tr);
      });
      const tdD = el('td');
      tdD.appendChild(date);
      tr.appendChild(tdD);
      const status = el('td', 'row-status');
      setStatus(
        status,
        rec && (!storedEmpty(rec.totalPresent) || !storedEmpty(rec.resultDate)) ? 'saved' : 'none',
      );
      tr.appendChild(status);
      tbody.appendChild(tr);
    });
    table.appendChild(tbody);
    wrap.appendChild(table);
    body.appendChild(wrap);
    body.appendChild(saveBar('wdInfo', [button(SAVE_WD, 'btn-primary', 'saveWDBtn', saveAllWD)]));
    updateWDLiveStats();
  }

  function wdRows() {
    return Array.prototype.slice.call(document.querySelectorAll('#wdRows tr'));
  }

  function wdClassChanged() {
    wdUnsaved = true;
    setStatus($('wdClassStatus'), 'unsaved');
  }

  function updateWDLiveStats() {
    let filled = 0;
    document.querySelectorAll('#wdRows .wd-present').forEach(function (f) {
      if (f.value !== '' || f.validity.badInput) filled++;
    });
    $('wdInfo').textContent = filled + ' entries filled · Ctrl+S to save';
  }
  const updateWDLiveStatsFromDOM = updateWDLiveStats;

  function onWDInput(tr) {
    wdUnsaved = true;
    const present = tr.querySelector('.wd-present');
    present.classList.toggle('over-max', present.validity.badInput || present.value.trim().charAt(0) === '-');
    setStatus(tr.querySelector('.row-status'), 'unsaved');
    updateWDLiveStatsFromDOM();
  }

  function moveToNextWD(e, idx) {
    let step = 0;
    if (e.key === 'Enter' || e.key === 'ArrowDown') step = 1;
    else if (e.key === 'ArrowUp') step = -1;
    else return;
    e.preventDefault();
    const target = wdRows()[idx + step];
    if (target) target.querySelector('.wd-present').focus();
  }

  function saveAllWD() {
    if (!cls || !studentsOnView().length || !$('saveWDBtn')) return;
    return guarded($('saveWDBtn'), SAVING, 'Working days could not be saved', async function () {
      const rows = wdRows();
      const total = $('wdTotal');
      const classLevel = {
        totalWorkingDays: total.value,
        promotedTo: $('wdPromoted').value,
        resultDate: $('wdClassDate').value,
        unreadable: total.validity.badInput ? ['totalWorkingDays'] : [],
      };
      const payload = rows.map(function (tr) {
        const present = tr.querySelector('.wd-present');
        return {
          studentId: Number(tr.getAttribute('data-sid')),
          totalPresent: present.value,
          resultDate: tr.querySelector('.wd-date').value,
          unreadable: present.validity.badInput ? ['totalPresent'] : [],
        };
      });
      const r = await saveWorkingDaysEntries(cls.class.id, classLevel, payload);
      cls.workingDays = { classLevel: r.classLevel, students: r.records };
      reportNotInClass(r.notInClass);
      if (r.stoppedAt) {
        if (!r.stoppedAt.studentId) {
          const fields = { resultDate: $('wdClassDate'), promotedTo: $('wdPromoted') };
          showRefusal(r.stoppedAt, fields[r.stoppedAt.key] || total);
          return;
        }
        for (let i = 0; i < rows.length; i++) {
          if (Number(rows[i].getAttribute('data-sid')) === r.stoppedAt.studentId) {
            showRefusal(
              r.stoppedAt,
              rows[i].querySelector(r.stoppedAt.key === 'resultDate' ? '.wd-date' : '.wd-present'),
            );
            break;
          }
          setStatus(rows[i].querySelector('.row-status'), 'saved');
        }
        return;
      }
      rows.forEach(function (tr) {
        setStatus(tr.querySelector('.row-status'), 'saved');
      });
      wdUnsaved = false;
      showToast('Working days data has been saved!', 'success');
    });
  }

  // ---------- Start ----------

  function saveTabOnView() {
    if (tab === 'examination') return saveAll();
    if (tab === 'other') return saveAllOA();
    return saveAllWD();
  }

  async function load() {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      b.addEventListener('click', function () {
        switchTab(b.getAttribute('data-tab'));
      });
    });
    guardSelector('classSelect', anyUnsaved, 'change the class', onClassSelect);
    // The empty subject entry changes nothing, so it asks nothing.
    guardSelector('subjectSelect', (v) => unsaved && v !== '', 'change the subject', onSubjectSelect, true);
    guardSelector('sectionSelect', anyUnsaved, 'change the section', applyFilters);
    $('clearBtn').addEventListener('click', clearSelection);
    guardUnsaved(anyUnsaved, function () {
      return unsavedQuestion('leave the page');
    });
    onKey('s', saveTabOnView);
    waitingStates();
    await populateClassSelect($('classSelect'), 'Select Class');
  }

  startPage(load, { failure: 'Marks entry could not be loaded' });
})();
