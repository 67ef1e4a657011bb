// Transport, the Students tab: the form that assigns a student to a route with a monthly fee, and
// the table of assignments. The engine offers the students still unassigned, checks and writes each
// assignment and removes one with its payments; this script draws what it answers.
(function () {
  'use strict';

  defineCommands([
    'getTransportStudents',
    'getAssignableStudents',
    'saveStudentTransport',
    'removeStudentTransport',
  ]);

  // The engine's saveStudentTransport and removeStudentTransport: the page's own functions of those
  // names (exported at the end) read the form or ask first, then call these.
  const engine = {
    saveStudentTransport: window.saveStudentTransport,
    removeStudentTransport: window.removeStudentTransport,
  };

  const el = window.makeElement;
  const kit = window.feePages;
  const button = kit.button;
  const option = kit.option;
  const numberOrNull = kit.numberOrNull;
  function $(id) {
    return document.getElementById(id);
  }

  let studentRows = [];
  let editingStudentTransId = null;
  let studentsSeq = 0;
  // One save of the form at a time, whichever button or key started it; one removal at a time.
  const assignmentGuard = saveGuard();
  const removeGuard = saveGuard();

  function tableFailed(err) {
    kit.showError(err, 'Transport table');
  }

  function onClassChange() {
    const select = $('assignStudent');
    const classValue = $('assignClass').value;
    const before = select.value;
    if (!classValue) {
      select.replaceChildren(option('', '— Select Student —'));
      select.disabled = true;
      return Promise.resolve();
    }
    return getAssignableStudents(Number(classValue), editingStudentTransId).then(function (students) {
      if ($('assignClass').value !== classValue) return;
      if (!students.length) {
        const none = option('', 'All students of this class have been assigned.');
        none.disabled = true;
        select.replaceChildren(none);
        select.disabled = false;
        return;
      }
      select.replaceChildren(option('', '— Select Student —'));
      students.forEach(function (s) {
        select.appendChild(option(s.id, s.text));
      });
      // An assignment keeps its student: while one is edited its student is shown, not offered.
      select.disabled = editingStudentTransId !== null;
      select.value = before;
      if (select.value !== before) select.value = '';
    });
  }

  function onRouteChange() {
    const r = routeList().find(function (x) {
      return String(x.id) === $('assignRoute').value;
    });
    if (r && r.dist && !$('assignDistance').value) $('assignDistance').value = r.dist;
  }

  function saveAssignmentForm() {
    return assignmentGuard.run($('saveAssignBtn'), null, function () {
      const data = {
        studentId: numberOrNull($('assignStudent').value),
        routeId: numberOrNull($('assignRoute').value),
        fee: $('assignFee').value,
        distance: $('assignDistance').value,
        pickup: $('assignPickup').value,
        joinMonth: Number($('assignJoinMonth').value),
        joinYear: numberOrNull($('assignJoinYear').value),
      };
      if ($('assignEditId').value) data.id = Number($('assignEditId').value);
      const chosenClass = $('assignClass').value;
      return engine
        .saveStudentTransport(data)
        .then(function () {
          showToast('Student transport saved!');
          // The next student of the same class: the class stays, the student just assigned leaves
          // its list, and the cursor goes to the student.
          return resetStudentForm()
            .then(function () {
              $('assignClass').value = chosenClass;
              return reloadAll();
            })
            .then(function () {
              $('assignStudent').focus();
            });
        })
        .catch(function (err) {
          kit.showError(err, 'Student transport');
        });
    });
  }

  function editStudentTransport(id) {
    const row = studentRows.find(function (r) {
      return r.id === id;
    });
    if (!row) return Promise.resolve();
    const rec = row.record;
    editingStudentTransId = row.studentId;
    $('assignEditId').value = String(id);
    $('assignRoute').value = rec.routeId === undefined || rec.routeId === null ? '' : String(rec.routeId);
    $('assignFee').value = rec.fee === undefined || rec.fee === null ? '' : rec.fee;
    $('assignDistance').value = rec.distance || '';
    $('assignPickup').value = rec.pickup || '';
    $('assignJoinMonth').value = String(rec.joinMonth);
    $('assignJoinYear').value = rec.joinYear;
    $('assignClass').value = row.classId === undefined || row.classId === null ? '' : String(row.classId);
    $('assignClass').disabled = true;
    $('assignStudent').title = 'An assignment stays with its student; remove it to assign another student';
    kit.switchTab('students');
    return onClassChange().then(function () {
      $('assignStudent').value = String(row.studentId);
    });
  }

  function resetStudentForm() {
    editingStudentTransId = null;
    ['assignEditId', 'assignRoute', 'assignFee', 'assignDistance', 'assignPickup'].forEach(function (id) {
      $(id).value = '';
    });
    $('assignClass').value = '';
    $('assignClass').disabled = false;
    $('assignStudent').title = '';
    const now = kit.currentMonthYear();
    $('assignJoinMonth').value = String(now.month);
    $('assignJoinYear').value = String(now.year);
    const student = $('assignStudent');
    student.replaceChildren(option('', '— First Select Class —'));
    student.disabled = true;
    return Promise.resolve();
  }

  function removeAssignment(id) {
    return confirmDeletion(
      'transport',
      id,
      'Do you want to remove this student transport assignment? The payment history will also be deleted.',
      function () {
        removeGuard.run(null, null, function () {
          return engine
            .removeStudentTransport(id)
            .then(function (answer) {
              // Not waited for: its "↩ Undo" runs through the same guard.
              undoToast('Removed', answer, { guard: removeGuard, reload: reloadAll });
              return reloadAll();
            })
            .catch(function (err) {
              kit.showError(err, 'Remove');
            });
        });
      },
    );
  }

  function renderStudentTransportTable() {
    const seq = ++studentsSeq;
    return getTransportStudents(numberOrNull($('assignRouteFilter').value), $('assignSearch').value).then(
      function (answer) {
        if (seq !== studentsSeq) return;
        studentRows = answer.rows;
        const body = $('assignBody');
        body.replaceChildren();
        if (!answer.rows.length) {
          body.appendChild(
            kit.emptyRow(
              7,
              answer.assignments
                ? 'No matching students'
                : 'No students are assigned. Assign students in the tab.',
            ),
          );
          return;
        }
        const rows = document.createDocumentFragment();
        answer.rows.forEach(function (r) {
          rows.appendChild(assignmentRow(r));
        });
        body.appendChild(rows);
      },
    );
  }

  function assignmentRow(r) {
    const tr = el('tr');
    tr.dataset.id = r.id;
    tr.appendChild(kit.studentCell(r, r.rollNo));
    tr.appendChild(kit.classCell(r.className));
    const route = el('td');
    route.appendChild(el('div', '', r.routeName));
    if (r.fromTo) route.appendChild(el('div', 'student-roll', r.fromTo));
    tr.appendChild(route);
    tr.appendChild(el('td', '', r.distanceText));
    tr.appendChild(el('td', 'mono fee-strong', r.feeText));
    tr.appendChild(el('td', '', r.pickup));
    const actions = el('div', 'row-actions');
    actions.appendChild(
      button(
        'btn btn-outline btn-sm',
        '✏️',
        function () {
          editStudentTransport(r.id);
        },
        'Edit',
      ),
    );
    actions.appendChild(
      button(
        'btn btn-danger btn-sm',
        '🗑',
        function () {
          removeAssignment(r.id);
        },
        'Remove',
      ),
    );
    tr.appendChild(el('td')).appendChild(actions);
    return tr;
  }

  $('assignForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveAssignmentForm();
  });
  $('clearAssignBtn').addEventListener('click', function () {
    resetStudentForm().then(populateDropdowns);
  });
  $('assignClass').addEventListener('change', function () {
    onClassChange().catch(function (err) {
      kit.showError(err, 'Students');
    });
  });
  $('assignRoute').addEventListener('change', onRouteChange);
  ['assignRouteFilter', 'assignSearch'].forEach(function (id) {
    $(id).addEventListener('input', function () {
      renderStudentTransportTable().catch(tableFailed);
    });
  });

  window.onClassChange = onClassChange;
  window.onRouteChange = onRouteChange;
  window.editStudentTransport = editStudentTransport;
  window.resetStudentForm = resetStudentForm;
  window.renderStudentTransportTable = renderStudentTransportTable;
  // saveStudentTransport and removeStudentTransport are the page's names for these in the described
  // design.
  window.saveStudentTransport = saveAssignmentForm;
  window.removeStudentTransport = removeAssignment;
})();
