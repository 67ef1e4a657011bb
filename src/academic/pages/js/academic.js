// Academic Master: classes, subjects and activity subjects. The engine normalises, checks, orders
// and cascades; this script reads the forms, calls it and draws what comes back.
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

  let allClasses = [];
  let allSubjects = [];
  let subjectCounts = {};
  let allOASubjects = [];
  // One save at a time, whichever form or key started it; the button shows it is busy meanwhile.
  const guard = saveGuard();

  function $(id) {
    return document.getElementById(id);
  }

  const el = window.makeElement;

  function plural(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  function classById(id) {
    for (let i = 0; i < allClasses.length; i++) if (allClasses[i].id === id) return allClasses[i];
    return null;
  }

  function reportLoadFailure(what, err) {
    console.error('Academic ' + what + ':', err);
    showToast(what + ' could not be loaded: ' + err.message, 'error', 5000);
  }

  const emptyState = window.emptyState;

  function actionButton(text, label, onClick, extraClass) {
    const b = el('button', 'btn btn-sm btn-outline' + (extraClass ? ' ' + extraClass : ''), text);
    b.type = 'button';
    b.setAttribute('aria-label', label);
    b.title = label;
    b.addEventListener('click', onClick);
    return b;
  }

  const subjType = radioChips('subjType');
  const oaType = radioChips('oaType');

  function fillClassOptions(select, placeholder) {
    const keep = select.value;
    select.textContent = '';
    const first = el('option', '', placeholder);
    first.value = '';
    select.appendChild(first);
    allClasses.forEach(function (c) {
      const o = el('option', '', c.name);
      o.value = String(c.id);
      select.appendChild(o);
    });
    select.value = keep;
    if (select.value !== keep) select.value = '';
  }

  // After a save the form is ready for the next entry: focus on its first field still to fill
  // (the subject form keeps its class, so the subject's name), else its first field.
  function focusFormStart(formId) {
    const fields = Array.prototype.filter.call(
      $(formId).querySelectorAll('input:not([type="hidden"]):not([type="radio"]), select, textarea'),
      function (c) {
        return !c.disabled && c.getClientRects().length > 0;
      },
    );
    const empty = fields.find(function (c) {
      return c.value.trim() === '';
    });
    const target = empty || fields[0];
    if (target) target.focus();
  }

  // ---------- Tabs ----------

  function switchTab(name) {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      const on = b.getAttribute('data-tab') === name;
      b.classList.toggle('active', on);
      b.setAttribute('aria-selected', on ? 'true' : 'false');
    });
    document.querySelectorAll('.tab-panel').forEach(function (p) {
      p.classList.toggle('active', p.id === 'tab-' + name);
    });
  }

  // ---------- Class Master ----------

  async function refreshClasses() {
    try {
      allClasses = await getAllClassesSorted();
    } catch (err) {
      reportLoadFailure('Classes', err);
      return;
    }
    if ($('classEditId').value && !classById(Number($('classEditId').value))) cancelClassEdit();
    renderClasses();
    populateClassDropdowns();
    populateOAClassDropdowns();
  }

  function renderClasses() {
    const list = $('classList');
    list.textContent = '';
    $('classCount').textContent = plural(allClasses.length, 'class', 'classes');
    if (!allClasses.length) {
      list.appendChild(emptyState('🏫', 'No classes added yet', 'Add your first class from the left panel'));
      return;
    }
    allClasses.forEach(function (c) {
      const row = el('div', 'acad-row class-row');
      row.setAttribute('data-id', c.id);
      const main = el('div', 'row-main');
      main.appendChild(el('div', 'row-name', c.name));
      const n = subjectCounts[String(c.id)] || 0;
      let summary = '';
      if (c.code) summary += 'Code: ' + c.code + ' · ';
      summary += plural(n, 'subject', 'subjects');
      if (c.sections) summary += ' · Sections: ' + c.sections;
      main.appendChild(el('div', 'row-sub', summary));
      const actions = el('div', 'row-actions');
      actions.appendChild(
        actionButton('✏️ Edit', 'Edit class ' + c.name, function () {
          editClass(c.id);
        }),
      );
      actions.appendChild(
        actionButton(
          '🗑',
          'Delete class ' + c.name,
          function () {
            deleteClassConfirm(c.id, c.name);
          },
          'btn-del',
        ),
      );
      row.appendChild(main);
      row.appendChild(actions);
      list.appendChild(row);
    });
  }

  function saveClass_() {
    const button = $('classSaveBtn');
    return guard.run(button, null, async function () {
      const editing = !!$('classEditId').value;
      const form = {
        name: $('className').value,
        code: $('classCode').value,
        sections: $('classSections').value,
      };
      if (editing) form.id = Number($('classEditId').value);
      await saveClassForm(form);
      showToast(editing ? 'Class updated!' : 'Class added!');
      cancelClassEdit();
      await refreshClasses();
      await refreshSubjects();
      focusFormStart('classForm');
    });
  }

  function editClass(id) {
    const c = classById(id);
    if (!c) return;
    $('className').value = c.name || '';
    $('classCode').value = c.code || '';
    $('classSections').value = typeof c.sections === 'string' ? c.sections : '';
    $('classEditId').value = String(c.id);
    $('classFormTitle').textContent = 'Edit Class';
    $('classSaveBtn').textContent = '💾 Update Class';
    $('classCancelBtn').classList.remove('hidden');
    $('className').focus();
  }

  function cancelClassEdit() {
    $('className').value = '';
    $('classCode').value = '';
    $('classSections').value = '';
    $('classEditId').value = '';
    $('classFormTitle').textContent = 'Add New Class';
    $('classSaveBtn').textContent = '💾 Save Class';
    $('classCancelBtn').classList.add('hidden');
  }

  function deleteClassConfirm(id, name) {
    showConfirm(
      [
        'Delete class ',
        { bold: name },
        '?',
        {
          note: '⚠️ Is class ke saare students, subjects, marks, fees aur transport records bhi delete ho jaayenge. Yeh action undo nahi hogi!',
        },
      ],
      async function () {
        try {
          await deleteClassCascade(id);
          showToast('Class "' + name + '" aur sab linked data delete ho gaya');
        } catch (err) {
          console.error('Academic class delete:', err);
          showToast('Delete mein error aaya: ' + err.message, 'error', 5000);
        }
        await refreshClasses();
        await refreshSubjects();
        await refreshOASubjects();
      },
      'Delete',
    );
  }

  // ---------- Subject Master ----------

  async function refreshSubjects() {
    try {
      const answers = await Promise.all([getAllSubjectsSorted(), getSubjectCountsByClass()]);
      allSubjects = answers[0];
      subjectCounts = answers[1];
    } catch (err) {
      reportLoadFailure('Subjects', err);
      return;
    }
    const editing = Number($('subjEditId').value);
    if (editing && !allSubjects.some((s) => s.id === editing)) cancelSubjEdit();
    renderSubjects();
    renderClasses();
  }

  function populateClassDropdowns() {
    fillClassOptions($('subjClass'), '— Select Class —');
    fillClassOptions($('subjFilter'), 'All Classes');
  }

  function renderSubjects() {
    const list = $('subjList');
    list.textContent = '';
    const filter = $('subjFilter').value;
    const shown = filter
      ? allSubjects.filter(function (s) {
          return s.classId === Number(filter);
        })
      : allSubjects;
    $('subjCount').textContent = String(shown.length);
    if (!shown.length) {
      list.appendChild(
        emptyState(
          '📖',
          'No subjects found',
          filter ? 'This class has no subjects yet.' : 'Add subjects from the left panel.',
        ),
      );
      return;
    }
    let group = null;
    shown.forEach(function (s) {
      const cls = classById(s.classId);
      const key = cls ? 'c' + cls.id : 'unknown';
      if (key !== group) {
        group = key;
        list.appendChild(el('div', 'group-band', cls ? cls.name : 'Unknown'));
      }
      const row = el('div', 'acad-row subj-row');
      row.setAttribute('data-id', s.id);
      const optional = s.type === 'Optional';
      row.appendChild(el('span', 'pill type-badge ' + (optional ? 'pill-amber' : 'pill-blue'), s.type || ''));
      const main = el('div', 'row-main');
      main.appendChild(el('div', 'row-name', s.name));
      if (s.code) main.appendChild(el('div', 'row-code', s.code));
      row.appendChild(main);
      const pills = el('div', 'mm-pills');
      EXAMS.forEach(function (e) {
        pills.appendChild(el('span', 'mm-pill', e[0] + ':' + (s[e[1]] || 0)));
      });
      row.appendChild(pills);
      const actions = el('div', 'row-actions');
      actions.appendChild(
        actionButton('✏️', 'Edit subject ' + s.name, function () {
          editSubject(s.id);
        }),
      );
      actions.appendChild(
        actionButton(
          '🗑',
          'Delete subject ' + s.name,
          function () {
            deleteSubjectConfirm(s.id, s.name);
          },
          'btn-del',
        ),
      );
      row.appendChild(actions);
      list.appendChild(row);
    });
  }

  function saveSubject_() {
    const button = $('subjSaveBtn');
    return guard.run(button, null, async function () {
      const editing = !!$('subjEditId').value;
      const chosenClass = $('subjClass').value;
      const form = {
        classId: chosenClass,
        name: $('subjName').value,
        code: $('subjCode').value,
        type: subjType.value(),
      };
      EXAMS.forEach(function (e) {
        form[e[1]] = $(e[1]).value;
      });
      if (editing) form.id = Number($('subjEditId').value);
      await saveSubjectForm(form);
      showToast(editing ? 'Subject updated!' : 'Subject added!');
      cancelSubjEdit();
      // Several subjects of one class are usually entered in a row.
      $('subjClass').value = chosenClass;
      await refreshSubjects();
      focusFormStart('subjForm');
    });
  }

  function editSubject(id) {
    const s = allSubjects.find(function (x) {
      return x.id === id;
    });
    if (!s) return;
    $('subjClass').value = String(s.classId);
    $('subjName').value = s.name || '';
    $('subjCode').value = s.code || '';
    EXAMS.forEach(function (e) {
      const v = s[e[1]];
      $(e[1]).value = v === undefined || v === null || v === '' ? e[2] : v;
    });
    subjType.set(s.type === 'Optional' ? 'Optional' : 'Main');
    $('subjEditId').value = String(s.id);
    $('subjFormTitle').textContent = 'Edit Subject';
    $('subjSaveBtn').textContent = '💾 Update Subject';
    $('subjCancelBtn').classList.remove('hidden');
    $('subjName').focus();
  }

  function cancelSubjEdit() {
    $('subjClass').value = '';
    $('subjName').value = '';
    $('subjCode').value = '';
    EXAMS.forEach(function (e) {
      $(e[1]).value = e[2];
    });
    subjType.set('Main');
    $('subjEditId').value = '';
    $('subjFormTitle').textContent = 'Add Subject';
    $('subjSaveBtn').textContent = '💾 Save Subject';
    $('subjCancelBtn').classList.add('hidden');
  }

  function deleteSubjectConfirm(id, name) {
    showConfirm(
      [
        'Delete subject ',
        { bold: name },
        '?',
        { note: '⚠️ Is subject ke saare stored marks bhi delete ho jaayenge.' },
      ],
      async function () {
        try {
          await deleteSubjectCascade(id);
          showToast('Subject "' + name + '" aur uske marks delete ho gaye');
        } catch (err) {
          console.error('Academic subject delete:', err);
          showToast('Delete mein error aaya: ' + err.message, 'error', 5000);
        }
        await refreshSubjects();
      },
      'Delete',
    );
  }

  // ---------- Other Activities ----------

  function populateOAClassDropdowns() {
    fillClassOptions($('oaClass'), '— Select Class —');
    fillClassOptions($('oaFilter'), 'All Classes');
  }

  async function refreshOASubjects() {
    try {
      allOASubjects = await getAllOASubjectsSorted();
    } catch (err) {
      reportLoadFailure('Activities', err);
      return;
    }
    const editing = Number($('oaEditId').value);
    if (editing && !allOASubjects.some((a) => a.id === editing)) cancelOAEdit();
    renderOAList();
  }

  // The display order this page suggested, while the clerk has not typed one: a class chosen by
  // typing its name passes through other classes on the way ("Class 1" before "Class 12"), and the
  // suggestion follows the class finally chosen instead of staying with the first one passed.
  let suggestedOrder = null;

  function onOAClassChange() {
    const classId = Number($('oaClass').value);
    const order = $('oaOrder');
    if (order.value !== '' && order.value !== suggestedOrder) return;
    if (!classId) {
      if (suggestedOrder !== null) order.value = '';
      suggestedOrder = null;
      return;
    }
    const already = allOASubjects.filter(function (a) {
      return a.classId === classId;
    }).length;
    suggestedOrder = String(already + 1);
    order.value = suggestedOrder;
  }

  function toggleOAMax() {
    $('oaMaxGroup').classList.toggle('hidden', oaType.value() !== 'marks');
  }

  function saveOASubject_() {
    const button = $('oaSaveBtn');
    return guard.run(button, '⏳ Saving...', async function () {
      const editing = !!$('oaEditId').value;
      const chosenClass = $('oaClass').value;
      const form = {
        classId: chosenClass,
        name: $('oaName').value,
        type: oaType.value() || 'grade',
        max: $('oaMax').value,
        order: $('oaOrder').value,
      };
      if (editing) form.id = Number($('oaEditId').value);
      await saveOASubjectForm(form);
      showToast('"' + form.name.trim() + '" ' + (editing ? 'updated!' : 'added!'));
      cancelOAEdit();
      // Several activities of one class are usually entered in a row: the class stays, with the
      // next display order, and the cursor goes to the activity's name.
      $('oaClass').value = chosenClass;
      await refreshOASubjects();
      onOAClassChange();
      focusFormStart('oaForm');
    });
  }

  function renderOAList() {
    const list = $('oaList');
    list.textContent = '';
    const filter = $('oaFilter').value;
    const shown = filter
      ? allOASubjects.filter(function (a) {
          return a.classId === Number(filter);
        })
      : allOASubjects;
    $('oaCount').textContent = shown.length + ' activities';
    if (!shown.length) {
      list.appendChild(emptyState('🎯', 'No activities found', 'Select class and add activities.'));
      return;
    }
    // Groups in the order their first activity comes in the sorted list.
    const groups = [];
    const byKey = {};
    shown.forEach(function (a) {
      const key = String(a.classId);
      if (!byKey[key]) {
        byKey[key] = { classId: a.classId, items: [] };
        groups.push(byKey[key]);
      }
      byKey[key].items.push(a);
    });
    groups.forEach(function (g) {
      const cls = classById(g.classId);
      list.appendChild(el('div', 'group-band', cls ? cls.name : 'Class ' + g.classId));
      g.items.forEach(function (a, i) {
        const row = el('div', 'acad-row oa-row');
        row.setAttribute('data-id', a.id);
        const hasOrder = a.order !== undefined && a.order !== null && a.order !== '';
        row.appendChild(el('span', 'order-badge', hasOrder ? a.order : i + 1));
        const main = el('div', 'row-main');
        main.appendChild(el('div', 'row-name', a.name));
        const marks = a.type === 'marks';
        main.appendChild(
          el('span', 'pill ' + (marks ? 'pill-green' : 'pill-blue'), marks ? 'Marks / ' + a.max : 'Grade'),
        );
        row.appendChild(main);
        const actions = el('div', 'row-actions');
        actions.appendChild(
          actionButton('✏️', 'Edit activity ' + a.name, function () {
            editOASubject(a.id);
          }),
        );
        actions.appendChild(
          actionButton(
            '🗑',
            'Delete activity ' + a.name,
            function () {
              deleteOASubjectConfirm(a.id, a.name);
            },
            'btn-del',
          ),
        );
        row.appendChild(actions);
        list.appendChild(row);
      });
    });
  }

  function editOASubject(id) {
    const a = allOASubjects.find(function (x) {
      return x.id === id;
    });
    if (!a) return;
    $('oaClass').value = String(a.classId);
    $('oaName').value = a.name || '';
    $('oaOrder').value = a.order === undefined || a.order === null ? '' : a.order;
    suggestedOrder = null; // the stored order stays whatever class is chosen
    oaType.set(a.type === 'marks' ? 'marks' : 'grade');
    $('oaMax').value = a.type === 'marks' && a.max !== null && a.max !== undefined ? a.max : '';
    toggleOAMax();
    $('oaEditId').value = String(a.id);
    $('oaFormTitle').textContent = 'Edit Activity';
    $('oaSaveBtn').textContent = '💾 Update Activity';
    $('oaCancelBtn').classList.remove('hidden');
    switchTab('oa');
    $('oaName').focus();
  }

  function cancelOAEdit() {
    $('oaClass').value = '';
    $('oaName').value = '';
    $('oaMax').value = '';
    $('oaOrder').value = '';
    suggestedOrder = null;
    oaType.set('grade');
    toggleOAMax();
    $('oaEditId').value = '';
    $('oaFormTitle').textContent = 'Add Activity';
    $('oaSaveBtn').textContent = '💾 Save Activity';
    $('oaCancelBtn').classList.add('hidden');
  }

  function deleteOASubjectConfirm(id, name) {
    showConfirm(
      [
        'Delete activity ',
        { bold: name },
        '?',
        { note: '⚠️ Stored marks of this activity can also be affected.' },
      ],
      async function () {
        try {
          await deleteOASubject(id);
          showToast('"' + name + '" deleted');
        } catch (err) {
          console.error('Academic activity delete:', err);
          showToast('Delete mein error aaya: ' + err.message, 'error', 5000);
        }
        await refreshOASubjects();
      },
      'Delete',
    );
  }

  // ---------- Wiring ----------

  function submitWith(formId, save) {
    $(formId).addEventListener('submit', function (e) {
      e.preventDefault();
      save();
    });
  }

  submitWith('classForm', saveClass_);
  submitWith('subjForm', saveSubject_);
  submitWith('oaForm', saveOASubject_);
  $('classCancelBtn').addEventListener('click', cancelClassEdit);
  $('subjCancelBtn').addEventListener('click', cancelSubjEdit);
  $('oaCancelBtn').addEventListener('click', cancelOAEdit);
  document.querySelectorAll('.tab-btn').forEach(function (b) {
    b.addEventListener('click', function () {
      switchTab(b.getAttribute('data-tab'));
    });
  });
  document.querySelectorAll('input[name="oaType"]').forEach(function (r) {
    r.addEventListener('change', toggleOAMax);
  });
  $('oaClass').addEventListener('change', onOAClassChange);
  $('subjFilter').addEventListener('change', renderSubjects);
  $('oaFilter').addEventListener('change', renderOAList);

  Object.assign(window, {
    switchTab: switchTab,
    refreshClasses: refreshClasses,
    renderClasses: renderClasses,
    saveClass_: saveClass_,
    editClass: editClass,
    cancelClassEdit: cancelClassEdit,
    deleteClassConfirm: deleteClassConfirm,
    refreshSubjects: refreshSubjects,
    populateClassDropdowns: populateClassDropdowns,
    renderSubjects: renderSubjects,
    saveSubject_: saveSubject_,
    editSubject: editSubject,
    cancelSubjEdit: cancelSubjEdit,
    deleteSubjectConfirm: deleteSubjectConfirm,
    populateOAClassDropdowns: populateOAClassDropdowns,
    refreshOASubjects: refreshOASubjects,
    onOAClassChange: onOAClassChange,
    toggleOAMax: toggleOAMax,
    saveOASubject_: saveOASubject_,
    renderOAList: renderOAList,
    editOASubject: editOASubject,
    cancelOAEdit: cancelOAEdit,
    deleteOASubjectConfirm: deleteOASubjectConfirm,
  });

  populateClassDropdowns();
  populateOAClassDropdowns();
  startPage(
    async function () {
      EXAMS = (await getExaminations()).map(function (e) {
        return [e.label, e.maxField, e.defaultMax];
      });
      await refreshClasses();
      await refreshSubjects();
      await refreshOASubjects();
    },
    { failure: 'The academic master could not be loaded' },
  );
})();
