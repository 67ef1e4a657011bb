// Marks Entry: examination marks, activity entries and working days of a class. The engine gives
// the class in one answer, checks and writes each save in one transaction, and names a refused row.
// This file holds the selectors, the tabs, the question before typed entries are dropped and the
// start; each tab is a module of its own (marks-exam-tab.js, marks-activities-tab.js,
// marks-working-days-tab.js) over the shared grid pieces (entry-grid.js, entry-figures.js).
(function () {
  'use strict';

  defineCommands(['getMarksEntryClass', 'getSubjectMarks', 'getExaminations']);

  const grid = window.EntryGrid;
  const { $, el } = grid;

  // What the page holds: the class answer of the engine and the examinations in their order.
  let cls = null;
  let examinations = [];
  let tab = 'examination';
  let loadSeq = 0;

  function studentsOnView() {
    if (!cls) return [];
    const section = $('sectionSelect').value;
    return cls.students.filter(function (s) {
      return !section || s.section === section;
    });
  }

  const page = {
    cls: function () {
      return cls;
    },
    studentsOnView: studentsOnView,
    examinations: function () {
      return examinations;
    },
    mayDrop: mayDrop,
  };
  const exam = window.MarksExamTab(page);
  const activities = window.MarksActivitiesTab(page);
  const workingDays = window.MarksWorkingDaysTab(page);

  // ---------- Unsaved entries ----------

  // "You have filled in marks and working days that have not been saved. Do you want to …?"
  function unsavedQuestion(doing, examOnly) {
    const what = [];
    if (exam.isUnsaved()) what.push('marks');
    if (!examOnly && activities.isUnsaved()) what.push('activity entries');
    if (!examOnly && workingDays.isUnsaved()) what.push('working days');
    return (
      'You have filled in ' +
      what.join(' and ').replace(/ and (?=.* and )/, ', ') +
      ' that have not been saved. Do you want to ' +
      doing +
      '?'
    );
  }
  function anyUnsaved() {
    return exam.isUnsaved() || activities.isUnsaved() || workingDays.isUnsaved();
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

  function showIn(bodyId, box) {
    const body = $(bodyId);
    body.textContent = '';
    body.appendChild(box);
  }

  function waitingStates() {
    showIn(
      'examBody',
      grid.emptyState(
        '📝',
        'Select class and subject',
        'After selecting the class and subject, the marks entry form will be displayed',
      ),
    );
    showIn(
      'oaBody',
      grid.emptyState(
        '🎯',
        'Select class',
        'After selecting the class, the other activities marks entry form will be displayed',
      ),
    );
    showIn(
      'wdBody',
      grid.emptyState(
        '📅',
        'Select class',
        'After selecting the class, the working days form will be shown.',
      ),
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
    showTab(name);
    // Drawn afresh on opening, unless it holds entries typed earlier.
    if (name === 'workingdays' && cls && !workingDays.isUnsaved()) workingDays.render();
  }

  // Forgets the class, its subject and whatever was typed; the caller draws what shows instead.
  function dropClass() {
    cls = null;
    exam.close();
    activities.forget();
    workingDays.forget();
  }

  async function onClassSelect() {
    const seq = ++loadSeq;
    const value = $('classSelect').value;
    dropClass();
    drawnFrom.subjectSelect = drawnFrom.sectionSelect = '';
    // With a class chosen the header and figures draw compact, so that the rows get the screen.
    document.body.classList.toggle('class-chosen', !!value);
    resetSelect($('subjectSelect'), '— Select Subject —', !!value);
    resetSelect($('sectionSelect'), 'All Sections', false);
    showIn('examBody', grid.emptyState('📚', 'Now select the subject'));
    showIn('oaBody', grid.emptyState('🎯', 'Class selected', 'Other activities marks entry is ready'));
    showIn('wdBody', grid.emptyState('📅', 'Class selected', 'Working days data entry is ready'));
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
      const box = grid.emptyState('📚', 'There is no subject in this class');
      box.appendChild(grid.academicLink('Go to ', 'Academic Master', ' and add subjects'));
      showIn('examBody', box);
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
    activities.render();
    if (tab === 'workingdays') workingDays.render();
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
    exam.open({ id: Number(value), name: answer.subject.name, maxima: answer.maxima }, answer.marks);
  }

  function applyFilters() {
    exam.redraw();
    activities.render();
    workingDays.render();
  }

  function clearSelection() {
    mayDrop(anyUnsaved(), 'clear the selection').then(function (leave) {
      if (leave) clearSelectionNow();
    });
  }

  function clearSelectionNow() {
    loadSeq++;
    dropClass();
    drawnFrom.classSelect = drawnFrom.subjectSelect = drawnFrom.sectionSelect = '';
    document.body.classList.remove('class-chosen');
    $('classSelect').value = '';
    resetSelect($('subjectSelect'), '— Select Subject —', false);
    resetSelect($('sectionSelect'), 'All Sections', false);
    waitingStates();
  }

  // ---------- Start ----------

  function saveTabOnView() {
    if (tab === 'examination') return exam.save();
    if (tab === 'other') return activities.save();
    return workingDays.save();
  }

  async function load() {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      b.addEventListener('click', function () {
        switchTab(b.getAttribute('data-tab'));
      });
    });
    guardSelector('classSelect', anyUnsaved, 'change the class', onClassSelect);
    // The empty subject entry changes nothing, so it asks nothing.
    guardSelector(
      'subjectSelect',
      (v) => exam.isUnsaved() && v !== '',
      'change the subject',
      onSubjectSelect,
      true,
    );
    guardSelector('sectionSelect', anyUnsaved, 'change the section', applyFilters);
    $('clearBtn').addEventListener('click', clearSelection);
    guardUnsaved(anyUnsaved, function () {
      return unsavedQuestion('leave the page');
    });
    onKey('s', saveTabOnView);
    waitingStates();
    await Promise.all([
      getExaminations().then(function (list) {
        examinations = list;
      }),
      populateClassSelect($('classSelect'), 'Select Class'),
    ]);
  }

  startPage(load, { failure: 'Marks entry could not be loaded' });
})();
