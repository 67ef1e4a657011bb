// Fee Management: the fee master and the collection of class fees with their receipts. The engine
// splits fees, works out every row's instalments, checks and writes each collection, and lays out
// the receipt; this script draws what it answers, filters the rows it holds and says what happened.
(function () {
  'use strict';

  defineCommands([
    'splitAnnualFee',
    'saveFeeStructure',
    'getFeeMaster',
    'getFeeCollection',
    'getCollectState',
    'collectFee',
    'getFeeReceiptDocument',
  ]);

  // The engine's saveFeeStructure and collectFee: the page's own functions of those names (exported
  // at the end) read their forms first, then call these.
  const engine = { saveFeeStructure: window.saveFeeStructure, collectFee: window.collectFee };

  const FEE_PAGE_SIZE = 20;

  const el = window.makeElement;
  const kit = window.feePages;
  const showError = kit.showError;
  const emptyRow = kit.emptyRow;
  const button = kit.button;
  const option = kit.option;
  function $(id) {
    return document.getElementById(id);
  }

  // What the page holds: the structures by class id, the engine's last answer for the table (one
  // page of rows, the counts and the summary) and the page shown.
  let feeStructures = {};
  let feeTable = null;
  let feePage = 1;
  let loadSeq = 0;
  let previewSeq = 0;
  let collectState = null;
  // One save of the structure at a time, whichever button or key started it.
  const structureGuard = saveGuard();

  const counter = kit.feeCounter({
    receiptTitle: '🧾 Fee Receipt',
    printText: '🖨️ Print Receipt',
    frameTitle: 'Fee receipt',
    receiptDocument: function (paymentId, look) {
      return getFeeReceiptDocument(paymentId, look, utcOffsetMinutes());
    },
    onCollectClose: function () {
      collectState = null;
    },
    ready: function () {
      return collectState !== null;
    },
    book: bookPayment,
    bookedText: function () {
      return 'Fee collected! Receipt generating...';
    },
    receiptKey: function (payment) {
      return payment.id;
    },
    refresh: function () {
      return loadFeeStudents().catch(tableFailed);
    },
    failure: 'Fee collection',
  });
  const modes = radioChips('payMode', $('collectModes'));

  // ---------- Fee Master ----------

  function updateInstPreviews() {
    const seq = ++previewSeq;
    return splitAnnualFee($('annualFee').value).then(function (parts) {
      if (seq !== previewSeq) return;
      parts.forEach(function (p, i) {
        $('instPreview' + (i + 1)).textContent = formatRupee(p);
      });
    });
  }

  function saveStructureForm() {
    return structureGuard.run($('saveFeeBtn'), null, function () {
      const classValue = $('feeClass').value;
      const data = {
        classId: classValue ? Number(classValue) : null,
        annualFee: $('annualFee').value,
        miscFee: $('miscFee').value,
      };
      return engine
        .saveFeeStructure(data)
        .then(function () {
          showToast('Fee structure saved!');
          return Promise.all([loadFeeMasterTable(), loadFeeStudents()]);
        })
        .catch(function (err) {
          showError(err, 'Fee structure');
        });
    });
  }

  // The form edits the chosen class's stored structure when it has one, and says so: a save
  // replaces that structure.
  function showFeeFormMode() {
    const f = feeStructures[$('feeClass').value];
    $('feeFormMode').textContent = f
      ? '✏️ Editing the saved fee structure of ' + f.className + ': saving replaces it.'
      : '';
    $('feeFormMode').classList.toggle('hidden', !f);
  }

  function loadFeeMasterTable() {
    return getFeeMaster().then(function (rows) {
      feeStructures = {};
      const body = $('feeMasterBody');
      body.replaceChildren();
      rows.forEach(function (r) {
        feeStructures[r.classId] = r;
        const tr = el('tr');
        tr.appendChild(el('td')).appendChild(el('b', '', r.className));
        tr.appendChild(el('td', 'mono', r.annualText));
        tr.appendChild(el('td', 'mono', r.perInstallment));
        tr.appendChild(el('td', 'mono', r.miscText));
        const edit = button('btn btn-outline btn-sm', '✏️ Edit', function () {
          editFeeMaster(r.classId);
        });
        tr.appendChild(el('td')).appendChild(edit);
        body.appendChild(tr);
      });
      if (!rows.length) body.appendChild(emptyRow(5, 'No fee structures added'));
      showFeeFormMode();
    });
  }

  function editFeeMaster(classId) {
    const f = feeStructures[classId];
    if (!f) return;
    $('feeClass').value = String(classId);
    $('annualFee').value = f.annualFee === undefined || f.annualFee === null ? 0 : f.annualFee;
    $('miscFee').value = f.miscFee === undefined || f.miscFee === null ? 0 : f.miscFee;
    updateInstPreviews();
    showFeeFormMode();
    kit.switchTab('master');
  }

  // ---------- Fees Collection ----------

  // The engine holds the students and payments and answers one page of the table at a time, with
  // the summary of the class filter: a search keystroke asks for the page it leads to.
  function loadFeeStudents() {
    return renderFeeTable();
  }

  function feeRowElement(r) {
    const tr = el('tr', r.tint ? 'tint-' + r.tint : '');
    tr.dataset.id = r.id;
    tr.appendChild(kit.studentCell(r, r.hasFee ? r.rollNo || '—' : null));
    if (!r.hasFee) {
      tr.appendChild(el('td', '', r.className));
      const none = el('td', 'no-structure', 'Fee structure not set for this class');
      none.colSpan = 4;
      tr.appendChild(none);
      tr.appendChild(el('td', '', '—'));
      tr.appendChild(el('td', '', '—'));
      return tr;
    }
    tr.appendChild(kit.classCell(r.className));
    r.pills.forEach(function (p) {
      tr.appendChild(el('td', 'inst-col')).appendChild(el('span', 'fee-pill fee-' + p.kind, p.text));
    });
    const paid = el('td', 'paid-cell');
    const line = el('div', 'paid-line');
    line.appendChild(el('b', 'text-success', r.paidText));
    line.appendChild(el('span', 'text-muted', ' / ' + r.annualText));
    paid.appendChild(line);
    if (r.note) paid.appendChild(el('div', 'fee-note fee-note-' + r.note.kind, r.note.text));
    tr.appendChild(paid);
    const action = button(
      'btn btn-sm ' + (r.action === 'history' ? 'btn-outline' : 'btn-primary'),
      r.action === 'history' ? '📋 History' : '💳 Collect',
      function () {
        openCollect(r.id);
      },
    );
    tr.appendChild(el('td')).appendChild(action);
    return tr;
  }

  function renderFeeTable() {
    const seq = ++loadSeq;
    const classValue = $('feeClassFilter').value;
    return getFeeCollection(
      classValue ? Number(classValue) : null,
      todayLocalDate(),
      $('feeSearch').value,
      $('feeShow').value,
      feePage,
    ).then(function (answer) {
      if (seq !== loadSeq) return;
      feeTable = answer;
      feePage = answer.page;
      drawFeeTable();
      updateDueSummary();
    });
  }

  function drawFeeTable() {
    const body = $('feeBody');
    body.replaceChildren();
    if (!feeTable.found) {
      body.appendChild(emptyRow(8, 'No students found'));
      $('feePager').classList.add('hidden');
      return;
    }
    if (!feeTable.total) body.appendChild(emptyRow(8, 'No matching students'));
    const rows = document.createDocumentFragment();
    feeTable.rows.forEach(function (r) {
      rows.appendChild(feeRowElement(r));
    });
    body.appendChild(rows);
    kit.showPager('fee', feeTable, FEE_PAGE_SIZE);
  }

  function tableFailed(err) {
    showError(err, 'Fee table');
  }

  function feePageNav(dir) {
    feePage += dir;
    return renderFeeTable().catch(tableFailed);
  }

  function updateDueSummary() {
    const bar = $('dueSummary');
    bar.classList.toggle('hidden', !feeTable || !feeTable.students);
    if (!feeTable) return;
    const feeSummary = feeTable.summary;
    $('sumTotal').textContent = feeSummary.totalFeeText;
    $('sumCollected').textContent = feeSummary.collectedText;
    $('sumUpcoming').textContent = feeSummary.upcoming30Text;
    $('sumDue').textContent = feeSummary.dueNowText;
    $('sumStudents').textContent = String(feeSummary.studentsWithDue);
  }

  // ---------- Collection dialog ----------

  function drawHistory(history) {
    const box = $('collectHistory');
    box.replaceChildren();
    if (!history.length) {
      box.appendChild(el('div', 'history-empty', 'No payments yet'));
      return;
    }
    history.forEach(function (p) {
      const line = el('div', 'history-line');
      line.appendChild(el('span', 'history-what', p.receiptNo + ' · ' + p.date + ' · ' + p.mode));
      const right = el('span', 'history-right');
      right.appendChild(el('b', 'text-success', p.amountText));
      right.appendChild(
        button('btn btn-outline btn-sm', '🖨 Reprint', function () {
          counter.reprint(p.id);
        }),
      );
      line.appendChild(right);
      box.appendChild(line);
    });
  }

  function openCollect(studentId) {
    return getCollectState(studentId, utcOffsetMinutes())
      .then(function (s) {
        collectState = s;
        $('collectTitle').textContent = '💳 Collect Fee — ' + s.student.name;
        $('collectAnnual').textContent = s.annualText;
        $('collectPaid').textContent = s.paidText;
        const remaining = $('collectRemaining');
        remaining.textContent = s.remainingText;
        remaining.className = s.remaining > 0 ? 'text-danger' : 'text-success';
        $('collectReceipt').value = s.receiptNo;
        $('collectDate').value = todayLocalDate();
        const amount = $('collectAmount');
        amount.max = String(Math.max(0, s.remaining));
        amount.value = String(s.amount);
        const inst = $('collectInst');
        inst.replaceChildren();
        s.installments.forEach(function (text, i) {
          inst.appendChild(option(i + 1, text));
        });
        modes.set('Cash');
        $('collectRemarks').value = '';
        drawHistory(s.history);
        counter.collectDialog.open();
        // The amount is what the clerk types first.
        amount.focus();
        amount.select();
      })
      .catch(function (err) {
        showError(err, 'Collect dialog');
      });
  }

  // The dialog's payment as the engine stores it: the guarded collection of the fee counter calls
  // this and shows the receipt.
  function bookPayment() {
    const data = {
      studentId: collectState.student.id,
      amount: $('collectAmount').value,
      date: $('collectDate').value,
      installment: Number($('collectInst').value) || 1,
      mode: modes.value() || 'Cash',
      remarks: $('collectRemarks').value,
    };
    return engine.collectFee(data);
  }

  // ---------- Wiring ----------

  kit.wireTabs();
  $('annualFee').addEventListener('input', updateInstPreviews);
  $('feeClass').addEventListener('change', showFeeFormMode);
  $('feeForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveStructureForm();
  });
  ['feeClassFilter', 'feeShow'].forEach(function (id) {
    $(id).addEventListener('change', function () {
      feePage = 1;
      renderFeeTable().catch(tableFailed);
    });
  });
  $('feeSearch').addEventListener('input', function () {
    feePage = 1;
    renderFeeTable().catch(tableFailed);
  });
  $('feePrev').addEventListener('click', function () {
    feePageNav(-1);
  });
  $('feeNext').addEventListener('click', function () {
    feePageNav(1);
  });

  // The collection tab's "Filter by Class": "All Classes", then every class in the engine's order.
  function fillClassFilter() {
    return getAllClassesSorted().then(function (classes) {
      const select = $('feeClassFilter');
      select.replaceChildren(option('', 'All Classes'));
      classes.forEach(function (c) {
        select.appendChild(option(c.id, c.name));
      });
    });
  }

  // Everything the page shows is asked for at once: the table starts with every class.
  function loadFinancePage() {
    return Promise.all([
      populateClassSelect($('feeClass'), 'Select Class'),
      fillClassFilter(),
      loadFeeMasterTable(),
      loadFeeStudents(),
    ]);
  }

  Object.assign(window, {
    switchTab: kit.switchTab,
    updateInstPreviews: updateInstPreviews,
    editFeeMaster: editFeeMaster,
    loadFeeStudents: loadFeeStudents,
    renderFeeTable: renderFeeTable,
    feePageNav: feePageNav,
    openCollect: openCollect,
    showReceiptModal: counter.showReceipt,
    reprrintReceipt: counter.reprint,
    printReceipt: counter.printReceipt,
    downloadReceiptPDF: counter.downloadReceiptPDF,
  });
  // saveFeeStructure and collectFee are the page's names for these in the described design.
  window.saveFeeStructure = saveStructureForm;
  window.collectFee = counter.collect;

  startPage(loadFinancePage, { failure: 'Could not load the fee page' });
})();
