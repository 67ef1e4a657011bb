// Transport, the Collection tab: a month's standing of every assignment, the collection dialog with
// its unpaid months and history, and the receipts. The engine works out each month's standing and
// the summary, checks and books every collection and lays out the receipts; this script draws what
// it answers.
(function () {
  'use strict';

  defineCommands([
    'getTransportCollection',
    'getTransportCollectState',
    'getTransportHistory',
    'collectTransportFee',
    'getTransportReceiptDocument',
  ]);

  // Pages of 20 rows, as the engine answers them: see kTransportPageSize for the figure.
  const PAGE_SIZE = 20;

  const el = window.makeElement;
  const kit = window.feePages;
  const button = kit.button;
  const numberOrNull = kit.numberOrNull;
  function $(id) {
    return document.getElementById(id);
  }

  let colTable = null;
  let colPage = 1;
  let colSeq = 0;
  let collectState = null; // the collection view's state; null in the history view

  const counter = kit.feeCounter({
    receiptTitle: '🧾 Transport Receipt',
    printText: '🖨️ Print',
    frameTitle: 'Transport receipt',
    receiptDocument: function (ids, look) {
      return getTransportReceiptDocument(ids, look, utcOffsetMinutes());
    },
    onCollectClose: function () {
      collectState = null;
    },
    ready: amountReady,
    book: bookCollection,
    bookedText: function (booked) {
      return 'Fee collected! ' + booked.months.length + ' month(s)';
    },
    receiptKey: function (booked) {
      return booked.ids;
    },
    refresh: function () {
      return renderCollectionTable().catch(tableFailed);
    },
    failure: 'Transport fee',
  });

  function tableFailed(err) {
    kit.showError(err, 'Transport table');
  }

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
    tr.appendChild(kit.studentCell(r, r.rollNo));
    tr.appendChild(kit.classCell(r.className));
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
    if (!colTable.rows.length) body.appendChild(kit.emptyRow(6, 'No records'));
    const rows = document.createDocumentFragment();
    colTable.rows.forEach(function (r) {
      rows.appendChild(collectionRow(r));
    });
    body.appendChild(rows);
    kit.showPager('col', colTable, PAGE_SIZE);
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
        reprintPayment(paymentId);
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
        counter.collectDialog.open();
        amount.focus();
        amount.select();
      })
      .catch(function (err) {
        kit.showError(err, 'Collect dialog');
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

  function reprintPayment(paymentId) {
    return counter.reprint([paymentId]);
  }

  // Nothing to collect in the history view; an amount that is no positive number is refused here.
  function amountReady() {
    if (!collectState) return false;
    const amount = Number($('collectAmount').value);
    if ($('collectAmount').value === '' || !(amount > 0)) {
      showToast('Valid amount daalo', 'error');
      return false;
    }
    return true;
  }

  // The dialog's months as the engine books them: the guarded collection of the fee counter calls
  // this and shows the receipt.
  function bookCollection() {
    const s = collectState;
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
    return collectTransportFee(data, todayLocalDate());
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
        counter.collectDialog.open();
      })
      .catch(function (err) {
        kit.showError(err, 'Payment history');
      });
  }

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

  window.renderCollectionTable = renderCollectionTable;
  window.updateSummary = updateSummary;
  window.openCollect = openCollect;
  window.recalcCollectAmt = recalcCollectAmt;
  window.openHistoryModal = openHistoryModal;
  window.showReceiptModal = counter.showReceipt;
  window.reprrintTransReceipt = reprintPayment;
  window.printReceipt = counter.printReceipt;
  window.downloadReceiptPDF = counter.downloadReceiptPDF;
  // collectFee is the page's name for this in the described design.
  window.collectFee = counter.collect;
})();
