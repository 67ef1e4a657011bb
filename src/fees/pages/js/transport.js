// Transport Management: routes, the students assigned to them with a monthly fee, and the monthly
// collection with its receipts. The engine checks and writes every record, works out each month's
// standing and the summary, and lays out the receipts; this script draws what it answers.
(function () {
  'use strict';

  defineCommands([
    'getTransportRoutes',
    'saveRoute',
    'getTransportStudents',
    'getAssignableStudents',
    'saveStudentTransport',
    'removeStudentTransport',
    'getTransportCollection',
    'getTransportCollectState',
    'getTransportHistory',
    'collectTransportFee',
    'getTransportReceiptDocument',
  ]);

  // The page's own saveRoute, saveStudentTransport, removeStudentTransport and collectFee read their
  // forms or ask first, then call these.
  const storeRoute = window.saveRoute;
  const storeAssignment = window.saveStudentTransport;
  const dropAssignment = window.removeStudentTransport;

  const MONTHS = [
    'January',
    'February',
    'March',
    'April',
    'May',
    'June',
    'July',
    'August',
    'September',
    'October',
    'November',
    'December',
  ];
  // Pages of 20 rows, as the engine answers them: see kTransportPageSize for the figure.
  const PAGE_SIZE = 20;

  const el = window.makeElement;
  const emptyState = window.emptyState;
  function $(id) {
    return document.getElementById(id);
  }

  let allRoutes = [];
  let studentRows = [];
  let editingStudentTransId = null;
  let colTable = null;
  let colPage = 1;
  let colSeq = 0;
  let studentsSeq = 0;
  let collectState = null; // the collection view's state; null in the history view
  let receipt = null; // {ids, doc}
  // One write at a time per form, whichever button or key started it.
  const routeGuard = saveGuard();
  const assignmentGuard = saveGuard();
  const collectGuard = saveGuard();

  const collectDialog = pageDialog($('collectModal'), function () {
    collectState = null;
  });
  const receiptDialog = pageDialog($('receiptModal'), function () {
    receipt = null;
    $('receiptBody').replaceChildren();
  });

  function errorText(err) {
    return err && err.message ? err.message : String(err);
  }
  function showError(err, label) {
    console.error(label + ':', err);
    showToast(errorText(err), 'error');
  }
  function numberOrNull(value) {
    return value === '' ? null : Number(value);
  }
  function emptyRow(span, text) {
    const tr = el('tr', 'empty-row');
    const td = el('td', '', text);
    td.colSpan = span;
    tr.appendChild(td);
    return tr;
  }
  function button(cls, text, onClick, title) {
    const b = el('button', cls, text);
    b.type = 'button';
    if (title) b.title = title;
    b.addEventListener('click', onClick);
    return b;
  }
  function option(value, text) {
    const o = el('option', '', text);
    o.value = String(value);
    return o;
  }
  function currentMonthYear() {
    const today = todayLocalDate().split('-');
    return { month: Number(today[1]) - 1, year: Number(today[0]) };
  }

  // ---------- Tabs ----------

  function switchTab(name) {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      b.classList.toggle('active', b.dataset.tab === name);
    });
    document.querySelectorAll('.tab-panel').forEach(function (p) {
      p.classList.toggle('active', p.id === 'tab-' + name);
    });
  }

  // ---------- Loading ----------

  // The route lists need the routes; the three tables are asked for at the same time.
  function reloadAll() {
    return Promise.all([
      getTransportRoutes().then(function (routes) {
        allRoutes = routes;
        renderRoutes();
        return populateDropdowns();
      }),
      renderStudentTransportTable(),
      renderCollectionTable(),
    ]);
  }

  function fillRouteList(select, first) {
    const before = select.value;
    select.replaceChildren(option('', first));
    allRoutes.forEach(function (r) {
      select.appendChild(option(r.id, r.label));
    });
    select.value = before;
    if (select.value !== before) select.value = '';
  }

  function populateDropdowns() {
    fillRouteList($('assignRoute'), '— Select Route —');
    fillRouteList($('assignRouteFilter'), 'All Routes');
    fillRouteList($('colRoute'), 'All Routes');
    const cls = $('assignClass');
    const before = cls.value;
    return populateClassSelect(cls, 'Select Class').then(function () {
      cls.value = before;
      if (cls.value !== before) cls.value = '';
      return onClassChange();
    });
  }

  // ---------- Routes ----------

  function renderRoutes() {
    $('routeCount').textContent = allRoutes.length + ' routes';
    const list = $('routeList');
    list.replaceChildren();
    if (!allRoutes.length) {
      list.appendChild(emptyState('🚌', 'No Route Found!', 'Add Your First Route from Left Side Form.'));
      return;
    }
    allRoutes.forEach(function (r) {
      const line = el('div', 'route-line');
      line.dataset.id = r.id;
      line.appendChild(el('div', 'route-badge', '🛣️'));
      const what = el('div', 'route-what');
      what.appendChild(el('b', 'route-name', r.name));
      if (r.detail) what.appendChild(el('div', 'route-detail', r.detail));
      line.appendChild(what);
      const count = el('div', 'route-count');
      count.appendChild(el('div', 'route-count-n', String(r.students)));
      count.appendChild(el('div', 'route-count-label', 'Students'));
      line.appendChild(count);
      const actions = el('div', 'route-actions');
      actions.appendChild(
        button('btn btn-outline btn-sm', '✏️ Edit', function () {
          editRoute(r.id);
        }),
      );
      actions.appendChild(
        button('btn btn-danger btn-sm', '🗑', function () {
          deleteRoute(r.id);
        }),
      );
      line.appendChild(actions);
      list.appendChild(line);
    });
  }

  function saveRoute() {
    return routeGuard.run($('saveRouteBtn'), null, function () {
      const data = {
        name: $('routeName').value,
        fromTo: $('routeFromTo').value,
        dist: $('routeDist').value,
        driver: $('routeDriver').value,
        vehicle: $('routeVehicle').value,
        contact: $('routeContact').value,
      };
      if ($('routeEditId').value) data.id = Number($('routeEditId').value);
      return storeRoute(data)
        .then(function () {
          showToast('Route saved!');
          // A new route next: the form is cleared and the cursor waits in its first field, so the
          // next typing never lands in the route just saved.
          resetRouteForm();
          $('routeName').focus();
          return reloadAll();
        })
        .catch(function (err) {
          showError(err, 'Route');
        });
    });
  }

  function editRoute(id) {
    const r = allRoutes.find(function (x) {
      return x.id === id;
    });
    if (!r) return;
    $('routeEditId').value = String(r.id);
    $('routeName').value = r.name;
    $('routeFromTo').value = r.fromTo;
    $('routeDist').value = r.dist;
    $('routeDriver').value = r.driver;
    $('routeVehicle').value = r.vehicle;
    $('routeContact').value = r.contact;
    $('routeFormTitle').textContent = '✏️ Editing route: ' + r.name;
    $('saveRouteBtn').textContent = '💾 Update Route';
    switchTab('routes');
    $('routeName').focus();
  }

  function resetRouteForm() {
    [
      'routeEditId',
      'routeName',
      'routeFromTo',
      'routeDist',
      'routeDriver',
      'routeVehicle',
      'routeContact',
    ].forEach(function (id) {
      $(id).value = '';
    });
    $('routeFormTitle').textContent = '🛣️ Add / Edit Route';
    $('saveRouteBtn').textContent = '💾 Save Route';
  }

  function deleteRoute(id) {
    const r = allRoutes.find(function (x) {
      return x.id === id;
    });
    const count = r ? r.students : 0;
    showConfirm(
      count > 0
        ? 'There are ' +
            count +
            ' students assigned to this route. Deleting will remove their route. Continue?'
        : 'Do you want to delete this route?',
      function () {
        deleteTransportRoute(id)
          .then(function () {
            showToast('Route deleted');
            if ($('routeEditId').value === String(id)) resetRouteForm();
            return reloadAll();
          })
          .catch(function (err) {
            showError(err, 'Delete route');
          });
      },
    );
  }

  // ---------- Students ----------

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
    const r = allRoutes.find(function (x) {
      return String(x.id) === $('assignRoute').value;
    });
    if (r && r.dist && !$('assignDistance').value) $('assignDistance').value = r.dist;
  }

  function saveStudentTransport() {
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
      return storeAssignment(data)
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
          showError(err, 'Student transport');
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
    switchTab('students');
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
    const now = currentMonthYear();
    $('assignJoinMonth').value = String(now.month);
    $('assignJoinYear').value = String(now.year);
    const student = $('assignStudent');
    student.replaceChildren(option('', '— First Select Class —'));
    student.disabled = true;
    return Promise.resolve();
  }

  function removeStudentTransport(id) {
    showConfirm(
      'Do you want to remove this student transport assignment? The payment history will also be deleted.',
      function () {
        dropAssignment(id)
          .then(function () {
            showToast('Removed');
            return reloadAll();
          })
          .catch(function (err) {
            showError(err, 'Remove');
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
            emptyRow(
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
          const tr = el('tr');
          tr.dataset.id = r.id;
          const who = el('td');
          who.appendChild(el('b', 'student-name', r.name));
          if (r.fatherName) who.appendChild(el('span', 'father-name', 'Father: ' + r.fatherName));
          who.appendChild(el('div', 'student-roll', 'Roll: ' + r.rollNo));
          tr.appendChild(who);
          const cls = el('td');
          cls.appendChild(
            r.className === '—' ? document.createTextNode('—') : el('span', 'pill pill-blue', r.className),
          );
          tr.appendChild(cls);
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
                removeStudentTransport(r.id);
              },
              'Remove',
            ),
          );
          tr.appendChild(el('td')).appendChild(actions);
          rows.appendChild(tr);
        });
        body.appendChild(rows);
      },
    );
  }

  // ---------- Collection ----------

  function chosenMonth() {
    return { month: Number($('colMonth').value), year: Number($('colYear').value) };
  }

  // The engine answers one page of rows with the summary of every assignment.
  function renderCollectionTable() {
    const seq = ++colSeq;
    const m = chosenMonth();
    if (!(m.year >= 2020 && m.year <= 2099)) return Promise.resolve();
    return getTransportCollection(
      m.month,
      m.year,
      numberOrNull($('colRoute').value),
      $('colSearch').value,
      $('colShow').value,
      todayLocalDate(),
      colPage,
    ).then(function (answer) {
      if (seq !== colSeq) return;
      colTable = answer;
      colPage = answer.page;
      drawCollectionTable();
      updateSummary();
    });
  }

  function collectionRow(r) {
    const tr = el('tr', r.tint ? 'tint-' + r.tint : '');
    tr.dataset.student = r.studentId;
    const who = el('td');
    who.appendChild(el('b', 'student-name', r.name));
    if (r.fatherName) who.appendChild(el('span', 'father-name', 'Father: ' + r.fatherName));
    who.appendChild(el('div', 'student-roll', 'Roll: ' + r.rollNo));
    tr.appendChild(who);
    const cls = el('td');
    cls.appendChild(
      r.className === '—' ? document.createTextNode('—') : el('span', 'pill pill-blue', r.className),
    );
    tr.appendChild(cls);
    tr.appendChild(el('td', '', r.routeName));
    tr.appendChild(el('td', 'mono fee-strong', r.feeText));
    tr.appendChild(el('td')).appendChild(el('span', 'fee-pill tr-' + r.pill.kind, r.pill.text));
    const action = el('td');
    const m = chosenMonth();
    if (r.action.kind === 'history')
      action.appendChild(
        button('btn btn-outline btn-sm', r.action.text, function () {
          openHistoryModal(r.studentId);
        }),
      );
    else if (r.action.kind === 'collect')
      action.appendChild(
        button('btn btn-primary btn-sm', r.action.text, function () {
          openCollect(r.studentId, m.month, m.year);
        }),
      );
    else action.appendChild(el('span', 'text-muted', '—'));
    tr.appendChild(action);
    return tr;
  }

  function drawCollectionTable() {
    const body = $('colBody');
    body.replaceChildren();
    if (!colTable.rows.length) body.appendChild(emptyRow(6, 'No records'));
    const rows = document.createDocumentFragment();
    colTable.rows.forEach(function (r) {
      rows.appendChild(collectionRow(r));
    });
    body.appendChild(rows);
    $('colPager').classList.toggle('hidden', colTable.total <= PAGE_SIZE);
    $('colPageText').textContent =
      'Page ' + colTable.page + ' of ' + colTable.pages + ' (' + colTable.total + ' students)';
    $('colPrev').disabled = colTable.page <= 1;
    $('colNext').disabled = colTable.page >= colTable.pages;
  }

  function updateSummary() {
    $('trSummary').classList.toggle('hidden', !colTable || !colTable.assignments);
    if (!colTable) return;
    const s = colTable.summary;
    $('trStudents').textContent = s.studentsText;
    $('trMonthCollected').textContent = s.monthCollectedText;
    $('trOverdue').textContent = s.overdueText;
    $('trWithDue').textContent = s.studentsWithDueText;
    $('trCollectedAll').textContent = s.collectedAllText;
  }

  function tableFailed(err) {
    showError(err, 'Transport table');
  }

  // ---------- Collection dialog ----------

  function infoLine(label, value, cls) {
    const line = el('div', 'collect-line');
    line.appendChild(el('span', '', label));
    line.appendChild(el('b', cls || '', value));
    return line;
  }

  function historyLine(text, amountText, paymentId, bold) {
    const line = el('div', 'history-line');
    const what = el('span', 'history-what');
    if (bold) {
      what.appendChild(el('b', '', bold));
      what.appendChild(el('span', 'text-muted', ' ' + text));
    } else what.textContent = text;
    line.appendChild(what);
    const right = el('span', 'history-right');
    right.appendChild(el('b', 'text-success', amountText));
    right.appendChild(
      button('btn btn-outline btn-sm', '🖨 Reprint', function () {
        reprrintTransReceipt(paymentId);
      }),
    );
    line.appendChild(right);
    return line;
  }

  function showView(collect) {
    $('collectView').classList.toggle('hidden', !collect);
    $('historyView').classList.toggle('hidden', collect);
  }

  function openCollect(studentId, month, year) {
    return getTransportCollectState(studentId, month, year, todayLocalDate())
      .then(function (s) {
        collectState = s;
        showView(true);
        $('collectTitle').textContent = '💳 Transport Fee — ' + s.name;
        const info = $('collectInfo');
        info.replaceChildren(infoLine('Route', s.routeName), infoLine('Monthly Fee', s.feeText));
        if (s.alreadyPaid > 0) {
          info.appendChild(infoLine('Already Paid', s.alreadyPaidText, 'text-success'));
          info.appendChild(infoLine('Remaining', s.remainingText, 'text-danger'));
        }
        info.appendChild(infoLine('Pickup', s.pickup));
        const list = $('unpaidList');
        list.replaceChildren();
        $('unpaidBox').classList.toggle('hidden', s.unpaid.length < 2);
        $('unpaidTitle').textContent = 'Unpaid Months (' + s.unpaid.length + ' months due)';
        if (s.unpaid.length >= 2)
          s.unpaid.forEach(function (u) {
            const row = el('label', 'unpaid-row');
            const tick = el('input');
            // Nothing starts ticked: a ticked month the list has scrolled away would be paid
            // unseen. With none ticked the dialog's own month is collected, as the amount says.
            tick.type = 'checkbox';
            tick.dataset.month = u.month;
            tick.dataset.year = u.year;
            tick.dataset.text = u.text;
            tick.addEventListener('change', function () {
              recalcCollectAmt(s.fee);
            });
            row.appendChild(tick);
            row.appendChild(el('span', 'unpaid-text', u.text));
            row.appendChild(
              el(
                'span',
                'fee-pill ' + (u.status === 'overdue' ? 'tr-overdue' : 'tr-plain'),
                u.status === 'overdue' ? 'Overdue' : 'Due',
              ),
            );
            row.appendChild(el('span', 'mono unpaid-fee', u.feeText));
            list.appendChild(row);
          });
        $('collectReceipt').value = s.receiptNo;
        $('collectDate').value = todayLocalDate();
        const amount = $('collectAmount');
        amount.max = String(s.remaining);
        amount.value = String(s.amount);
        showAmountMonths();
        $('collectMode').value = 'Cash';
        $('collectRemarks').value = '';
        const history = $('collectHistory');
        history.replaceChildren();
        s.history.forEach(function (p) {
          history.appendChild(historyLine(p.text, p.amountText, p.id));
        });
        $('collectHistoryBox').classList.toggle('hidden', !s.history.length);
        $('collectBtn').disabled = false;
        collectDialog.open();
        amount.focus();
        amount.select();
      })
      .catch(function (err) {
        showError(err, 'Collect dialog');
      });
  }

  function tickedMonths() {
    const out = [];
    $('unpaidList')
      .querySelectorAll('input[type="checkbox"]')
      .forEach(function (t) {
        if (t.checked)
          out.push({ month: Number(t.dataset.month), year: Number(t.dataset.year), text: t.dataset.text });
      });
    return out;
  }

  // The months the amount pays, beside it and in the Month field: the ticked ones, or the
  // dialog's own month when none is ticked.
  function showAmountMonths() {
    const ticked = tickedMonths();
    const text = ticked.length
      ? ticked
          .map(function (t) {
            return t.text;
          })
          .join(' · ')
      : collectState.monthText;
    $('collectAmountFor').textContent = 'For ' + text;
    $('collectMonth').value = text;
    $('collectMonth').title = text;
  }

  function recalcCollectAmt(feePerMonth) {
    if (!collectState) return;
    const ticked = tickedMonths().length;
    $('collectAmount').value = String(ticked ? ticked * feePerMonth : collectState.remaining);
    showAmountMonths();
  }

  function collectFee() {
    if (collectGuard.isBusy() || !collectState) return Promise.resolve();
    const amount = Number($('collectAmount').value);
    if ($('collectAmount').value === '' || !(amount > 0)) {
      showToast('Valid amount daalo', 'error');
      return Promise.resolve();
    }
    const s = collectState;
    return collectGuard.run($('collectBtn'), '⏳ Saving...', function () {
      const data = {
        studentId: s.studentId,
        month: s.month,
        year: s.year,
        months: tickedMonths(),
        amount: $('collectAmount').value,
        date: $('collectDate').value,
        mode: $('collectMode').value || 'Cash',
        remarks: $('collectRemarks').value,
      };
      const shown = $('collectReceipt').value;
      return collectTransportFee(data, todayLocalDate())
        .then(function (booked) {
          collectDialog.close();
          showToast('Fee collected! ' + booked.months.length + ' month(s)');
          noteReceiptNumber(shown, booked.receiptNo);
          return Promise.all([renderCollectionTable().catch(tableFailed), showReceiptModal(booked.ids)]);
        })
        .catch(function (err) {
          showError(err, 'Transport fee');
        });
    });
  }

  function openHistoryModal(studentId) {
    return getTransportHistory(studentId)
      .then(function (h) {
        collectState = null;
        showView(false);
        $('collectTitle').textContent = '💳 Transport Fee — ' + h.name + ' — Payment History';
        $('historyRoute').textContent = 'Route: ' + h.routeName + ' · Monthly Fee: ' + h.feeText;
        const list = $('historyList');
        list.replaceChildren();
        if (!h.payments.length) list.appendChild(el('div', 'history-empty', 'No payments yet'));
        h.payments.forEach(function (p) {
          list.appendChild(
            historyLine(p.receiptNo + ' · ' + p.date + ' · ' + p.mode, p.amountText, p.id, p.monthText),
          );
        });
        // The history view collects nothing.
        $('collectBtn').disabled = true;
        collectDialog.open();
      })
      .catch(function (err) {
        showError(err, 'Payment history');
      });
  }

  // ---------- Receipt ----------

  // The receipt as the engine lays it out, in a frame of its own so its styles never meet the
  // page's; scripts stay off inside it.
  function showReceiptModal(ids) {
    return getTransportReceiptDocument(ids, 'sheet', utcOffsetMinutes()).then(function (doc) {
      $('receiptBody').replaceChildren(documentFrame(doc, 'Transport receipt', '.receipt'));
      receipt = { ids: ids, doc: doc };
      receiptDialog.open();
    });
  }

  function reprrintTransReceipt(paymentId) {
    collectDialog.close();
    return showReceiptModal([paymentId]).catch(function (err) {
      showError(err, 'Reprint');
    });
  }

  function printAs(look, label) {
    if (!receipt) return Promise.resolve();
    return getTransportReceiptDocument(receipt.ids, look, utcOffsetMinutes())
      .then(printDocument)
      .catch(function (err) {
        showError(err, label);
      });
  }
  function printReceipt() {
    return printAs('print', 'Print receipt');
  }
  function downloadReceiptPDF() {
    if (!receipt) return Promise.resolve();
    return saveReceiptPdf(receipt.doc).catch(function (err) {
      showError(err, 'Receipt PDF');
    });
  }

  // ---------- Wiring ----------

  document.querySelectorAll('.tab-btn').forEach(function (b) {
    b.addEventListener('click', function () {
      switchTab(b.dataset.tab);
    });
  });
  $('routeForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveRoute();
  });
  $('clearRouteBtn').addEventListener('click', resetRouteForm);
  $('assignForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveStudentTransport();
  });
  $('clearAssignBtn').addEventListener('click', function () {
    resetStudentForm().then(populateDropdowns);
  });
  $('assignClass').addEventListener('change', function () {
    onClassChange().catch(function (err) {
      showError(err, 'Students');
    });
  });
  $('assignRoute').addEventListener('change', onRouteChange);
  ['assignRouteFilter', 'assignSearch'].forEach(function (id) {
    $(id).addEventListener('input', function () {
      renderStudentTransportTable().catch(tableFailed);
    });
  });
  ['colMonth', 'colYear', 'colRoute', 'colSearch', 'colShow'].forEach(function (id) {
    $(id).addEventListener('input', function () {
      colPage = 1;
      renderCollectionTable().catch(tableFailed);
    });
  });
  $('colPrev').addEventListener('click', function () {
    colPage -= 1;
    renderCollectionTable().catch(tableFailed);
  });
  $('colNext').addEventListener('click', function () {
    colPage += 1;
    renderCollectionTable().catch(tableFailed);
  });
  $('collectBtn').addEventListener('click', collectFee);
  $('collectForm').addEventListener('submit', function (e) {
    e.preventDefault();
  });
  $('collectForm').addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || e.target.tagName !== 'INPUT' || e.target.type === 'checkbox') return;
    e.preventDefault();
    collectFee();
  });
  $('receiptPrintBtn').addEventListener('click', printReceipt);
  $('receiptPdfBtn').addEventListener('click', downloadReceiptPDF);

  function loadTransportPage() {
    const now = currentMonthYear();
    [$('colMonth'), $('assignJoinMonth')].forEach(function (select) {
      MONTHS.forEach(function (name, i) {
        select.appendChild(option(i, name));
      });
      select.value = String(now.month);
    });
    $('colYear').value = String(now.year);
    $('assignJoinYear').value = String(now.year);
    return reloadAll();
  }

  Object.assign(window, {
    switchTab: switchTab,
    reloadAll: reloadAll,
    populateDropdowns: populateDropdowns,
    onClassChange: onClassChange,
    onRouteChange: onRouteChange,
    saveRoute: saveRoute,
    editRoute: editRoute,
    resetRouteForm: resetRouteForm,
    deleteRoute: deleteRoute,
    renderRoutes: renderRoutes,
    saveStudentTransport: saveStudentTransport,
    editStudentTransport: editStudentTransport,
    resetStudentForm: resetStudentForm,
    removeStudentTransport: removeStudentTransport,
    renderStudentTransportTable: renderStudentTransportTable,
    renderCollectionTable: renderCollectionTable,
    updateSummary: updateSummary,
    openCollect: openCollect,
    recalcCollectAmt: recalcCollectAmt,
    collectFee: collectFee,
    openHistoryModal: openHistoryModal,
    showReceiptModal: showReceiptModal,
    reprrintTransReceipt: reprrintTransReceipt,
    printReceipt: printReceipt,
    downloadReceiptPDF: downloadReceiptPDF,
  });

  startPage(loadTransportPage, { failure: 'Could not load the transport page' });
})();
