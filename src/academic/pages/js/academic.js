// Academic Master: classes, subjects and activity subjects (academic-activities.js), three panels
// of one shape (academic-panel.js). The engine normalises, checks, orders and cascades; this script
// says what each panel reads, draws and saves.
(function () {
  'use strict';

  defineCommands([
    'saveClassForm',
    'saveSubjectForm',
    'saveOASubjectForm',
    'deleteSubjectCascade',
    'getAllClassesSorted',
    'getAllSubjectsSorted',
    'getAllOASubjectsSorted',
    'getSubjectCountsByClass',
    'getExaminations',
  ]);

  // The five examinations as the engine names them: [label, maximum field, default maximum].
  let EXAMS = [];
  let subjectCounts = {};
  // One save at a time, whichever form or key started it; the button shows it is busy meanwhile.
  const guard = saveGuard();

  function $(id) {
    return document.getElementById(id);
  }

  const el = window.makeElement;

  function plural(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  const subjType = radioChips('subjType');

  // ---------- Tabs ----------

  const switchTab = window.showTab;

  // ---------- Class Master ----------

  const classes = academicPanel({
    prefix: 'class',
    noun: 'class',
    titles: ['Add New Class', 'Edit Class'],
    buttons: ['💾 Save Class', '💾 Update Class'],
    guard: guard,
    what: 'Classes',
    load: getAllClassesSorted,
    afterRefresh: function () {
      populateClassDropdowns();
      populateOAClassDropdowns();
    },
    countText: function (n) {
      return plural(n, 'class', 'classes');
    },
    empty: function () {
      return ['🏫', 'No classes added yet', 'Add your first class from the left panel'];
    },
    editText: '✏️ Edit',
    drawRows: function (list, shown, row) {
      shown.forEach(function (c) {
        const main = el('div', 'row-main');
        main.appendChild(el('div', 'row-name', c.name));
        const n = subjectCounts[String(c.id)] || 0;
        let summary = '';
        if (c.code) summary += 'Code: ' + c.code + ' · ';
        summary += plural(n, 'subject', 'subjects');
        if (c.sections) summary += ' · Sections: ' + c.sections;
        main.appendChild(el('div', 'row-sub', summary));
        list.appendChild(row(c, 'class-row', [main]));
      });
    },
    fill: function (c) {
      $('className').value = c.name || '';
      $('classCode').value = c.code || '';
      $('classSections').value = typeof c.sections === 'string' ? c.sections : '';
    },
    clear: function () {
      $('className').value = '';
      $('classCode').value = '';
      $('classSections').value = '';
    },
    focusOnEdit: 'className',
    collect: function () {
      return { name: $('className').value, code: $('classCode').value, sections: $('classSections').value };
    },
    save: saveClassForm,
    savedText: function (editing) {
      return editing ? 'Class updated!' : 'Class added!';
    },
    afterSave: async function () {
      await classes.refresh();
      await subjects.refresh();
    },
    remove: deleteClassCascade,
    deleteNote:
      '⚠️ Is class ke saare students, subjects, marks, fees aur transport records bhi delete ho jaayenge. Yeh action undo nahi hogi!',
    deletedText: function (name) {
      return 'Class "' + name + '" aur sab linked data delete ho gaya';
    },
    afterDelete: async function () {
      await classes.refresh();
      await subjects.refresh();
      await activities.refresh();
    },
  });

  // ---------- Subject Master ----------

  function populateClassDropdowns() {
    subjects.fillClasses(classes.records());
  }

  const subjects = academicPanel({
    prefix: 'subj',
    noun: 'subject',
    titles: ['Add Subject', 'Edit Subject'],
    buttons: ['💾 Save Subject', '💾 Update Subject'],
    guard: guard,
    what: 'Subjects',
    load: async function () {
      const answers = await Promise.all([getAllSubjectsSorted(), getSubjectCountsByClass()]);
      subjectCounts = answers[1];
      return answers[0];
    },
    // The class list shows each class's number of subjects.
    afterRefresh: function () {
      classes.render();
    },
    byClass: true,
    countText: String,
    empty: function (filtered) {
      return [
        '📖',
        'No subjects found',
        filtered ? 'This class has no subjects yet.' : 'Add subjects from the left panel.',
      ];
    },
    drawRows: function (list, shown, row) {
      let group = null;
      shown.forEach(function (s) {
        const cls = classes.byId(s.classId);
        const key = cls ? 'c' + cls.id : 'unknown';
        if (key !== group) {
          group = key;
          list.appendChild(el('div', 'group-band', cls ? cls.name : 'Unknown'));
        }
        const optional = s.type === 'Optional';
        const badge = el('span', 'pill type-badge ' + (optional ? 'pill-amber' : 'pill-blue'), s.type || '');
        const main = el('div', 'row-main');
        main.appendChild(el('div', 'row-name', s.name));
        if (s.code) main.appendChild(el('div', 'row-code', s.code));
        const pills = el('div', 'mm-pills');
        EXAMS.forEach(function (e) {
          pills.appendChild(el('span', 'mm-pill', e[0] + ':' + (s[e[1]] || 0)));
        });
        list.appendChild(row(s, 'subj-row', [badge, main, pills]));
      });
    },
    fill: function (s) {
      $('subjClass').value = String(s.classId);
      $('subjName').value = s.name || '';
      $('subjCode').value = s.code || '';
      EXAMS.forEach(function (e) {
        const v = s[e[1]];
        $(e[1]).value = v === undefined || v === null || v === '' ? e[2] : v;
      });
      subjType.set(s.type === 'Optional' ? 'Optional' : 'Main');
    },
    clear: function () {
      $('subjClass').value = '';
      $('subjName').value = '';
      $('subjCode').value = '';
      EXAMS.forEach(function (e) {
        $(e[1]).value = e[2];
      });
      subjType.set('Main');
    },
    focusOnEdit: 'subjName',
    collect: function () {
      const form = {
        classId: $('subjClass').value,
        name: $('subjName').value,
        code: $('subjCode').value,
        type: subjType.value(),
      };
      EXAMS.forEach(function (e) {
        form[e[1]] = $(e[1]).value;
      });
      return form;
    },
    save: saveSubjectForm,
    savedText: function (editing) {
      return editing ? 'Subject updated!' : 'Subject added!';
    },
    // Several subjects of one class are usually entered in a row.
    afterSave: async function (form) {
      $('subjClass').value = form.classId;
      await subjects.refresh();
    },
    remove: deleteSubjectCascade,
    deleteNote: '⚠️ Is subject ke saare stored marks bhi delete ho jaayenge.',
    deletedText: function (name) {
      return 'Subject "' + name + '" aur uske marks delete ho gaye';
    },
    afterDelete: function () {
      return subjects.refresh();
    },
  });

  // ---------- Other Activities ----------

  function populateOAClassDropdowns() {
    activities.fillClasses(classes.records());
  }

  // The activities' own rules (the suggested display order, the maximum shown only for marks) are
  // in academic-activities.js.
  const oa = academicActivities({ guard: guard, classes: classes, switchTab: switchTab });
  const activities = oa.panel;

  // ---------- Wiring ----------

  document.querySelectorAll('.tab-btn').forEach(function (b) {
    b.addEventListener('click', function () {
      switchTab(b.getAttribute('data-tab'));
    });
  });

  Object.assign(window, {
    switchTab: switchTab,
    refreshClasses: classes.refresh,
    renderClasses: classes.render,
    saveClass_: classes.save,
    editClass: classes.edit,
    cancelClassEdit: classes.cancelEdit,
    deleteClassConfirm: classes.confirmDelete,
    refreshSubjects: subjects.refresh,
    populateClassDropdowns: populateClassDropdowns,
    renderSubjects: subjects.render,
    saveSubject_: subjects.save,
    editSubject: subjects.edit,
    cancelSubjEdit: subjects.cancelEdit,
    deleteSubjectConfirm: subjects.confirmDelete,
    populateOAClassDropdowns: populateOAClassDropdowns,
    refreshOASubjects: activities.refresh,
    onOAClassChange: oa.onClassChange,
    toggleOAMax: oa.toggleMax,
    saveOASubject_: activities.save,
    renderOAList: activities.render,
    editOASubject: activities.edit,
    cancelOAEdit: activities.cancelEdit,
    deleteOASubjectConfirm: activities.confirmDelete,
  });

  populateClassDropdowns();
  populateOAClassDropdowns();
  startPage(
    async function () {
      EXAMS = (await getExaminations()).map(function (e) {
        return [e.label, e.maxField, e.defaultMax];
      });
      await classes.refresh();
      await subjects.refresh();
      await activities.refresh();
    },
    { failure: 'The academic master could not be loaded' },
  );
})();
