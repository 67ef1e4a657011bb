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

  // The page's own saveFeeStructure and collectFee read their forms first, then call these.
  const storeFeeStructure = window.saveFeeStructure;
  const storePayment = window.collectFee;

  const FEE_PAGE_SIZE = 20;

  const el = window.makeElement;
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
  let receipt = null; // {paymentId, doc}
  // One write at a time per form, whichever button or key started it.
  const structureGuard = saveGuard();
  const collectGuard = saveGuard();

  const collectDialog = pageDialog($('collectModal'));
  const receiptDialog = pageDialog($('receiptModal'), function () {
    receipt = null;
    $('receiptBody').replaceChildren();
  });
  const modes = radioChips('payMode', $('collectModes'));

  function errorText(err) {
    return err && err.message ? err.message : String(err);
  }
  function showError(err, label) {
    console.error(label + ':', err);
    showToast(errorText(err), 'error');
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

  function saveFeeStructure() {
    return structureGuard.run($('saveFeeBtn'), null, function () {
      const classValue = $('feeClass').value;
      const data = {
        classId: classValue ? Number(classValue) : null,
        annualFee: $('annualFee').value,
        miscFee: $('miscFee').value,
      };
      return storeFeeStructure(data)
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
        const edit = el('button', 'btn btn-outline btn-sm', '✏️ Edit');
        edit.type = 'button';
        edit.addEventListener('click', function () {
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
    switchTab('master');
  }

  // ---------- Fees Collection ----------

  function emptyRow(span, text) {
    const tr = el('tr', 'empty-row');
    const td = el('td', '', text);
    td.colSpan = span;
    tr.appendChild(td);
    return tr;
  }

  // The engine holds the students and payments and answers one page of the table at a time, with
  // the summary of the class filter: a search keystroke asks for the page it leads to.
  function loadFeeStudents() {
    return renderFeeTable();
  }

  function studentCell(r) {
    const td = el('td');
    td.appendChild(el('b', 'student-name', r.name));
    if (r.fatherName) td.appendChild(el('span', 'father-name', 'Father: ' + r.fatherName));
    if (r.hasFee) td.appendChild(el('div', 'student-roll', 'Roll: ' + (r.rollNo || '—')));
    return td;
  }

  function feeRowElement(r) {
    const tr = el('tr', r.tint ? 'tint-' + r.tint : '');
    tr.dataset.id = r.id;
    tr.appendChild(studentCell(r));
    if (!r.hasFee) {
      tr.appendChild(el('td', '', r.className));
      const none = el('td', 'no-structure', 'Fee structure not set for this class');
      none.colSpan = 4;
      tr.appendChild(none);
      tr.appendChild(el('td', '', '—'));
      tr.appendChild(el('td', '', '—'));
      return tr;
    }
    const cls = el('td');
    cls.appendChild(
      r.className === '—' ? document.createTextNode('—') : el('span', 'pill pill-blue', r.className),
    );
    tr.appendChild(cls);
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
    const action = el(
      'button',
      'btn btn-sm ' + (r.action === 'history' ? 'btn-outline' : 'btn-primary'),
      r.action === 'history' ? '📋 History' : '💳 Collect',
    );
    action.type = 'button';
    action.addEventListener('click', function () {
      openCollect(r.id);
    });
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
    const pager = $('feePager');
    body.replaceChildren();
    if (!feeTable.found) {
      body.appendChild(emptyRow(8, 'No students found'));
      pager.classList.add('hidden');
      return;
    }
    if (!feeTable.total) body.appendChild(emptyRow(8, 'No matching students'));
    const rows = document.createDocumentFragment();
    feeTable.rows.forEach(function (r) {
      rows.appendChild(feeRowElement(r));
    });
    body.appendChild(rows);
    pager.classList.toggle('hidden', feeTable.total <= FEE_PAGE_SIZE);
    $('feePageText').textContent =
      'Page ' + feeTable.page + ' of ' + feeTable.pages + ' (' + feeTable.total + ' students)';
    $('feePrev').disabled = feeTable.page <= 1;
    $('feeNext').disabled = feeTable.page >= feeTable.pages;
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
      const again = el('button', 'btn btn-outline btn-sm', '🖨 Reprint');
      again.type = 'button';
      again.addEventListener('click', function () {
        reprrintReceipt(p.id);
      });
      right.appendChild(again);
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
          const o = el('option', '', text);
          o.value = String(i + 1);
          inst.appendChild(o);
        });
        modes.set('Cash');
        $('collectRemarks').value = '';
        drawHistory(s.history);
        collectDialog.open();
        // The amount is what the clerk types first.
        amount.focus();
        amount.select();
      })
      .catch(function (err) {
        showError(err, 'Collect dialog');
      });
  }

  function collectFee() {
    if (!collectState) return Promise.resolve();
    return collectGuard.run($('collectBtn'), '⏳ Saving...', function () {
      const data = {
        studentId: collectState.student.id,
        amount: $('collectAmount').value,
        date: $('collectDate').value,
        installment: Number($('collectInst').value) || 1,
        mode: modes.value() || 'Cash',
        remarks: $('collectRemarks').value,
      };
      const shown = $('collectReceipt').value;
      return storePayment(data)
        .then(function (payment) {
          collectDialog.close();
          collectState = null;
          showToast('Fee collected! Receipt generating...');
          noteReceiptNumber(shown, payment.receiptNo);
          return Promise.all([loadFeeStudents().catch(tableFailed), showReceiptModal(payment.id)]);
        })
        .catch(function (err) {
          showError(err, 'Fee collection');
        });
    });
  }

  // ---------- Receipt ----------

  // The receipt as the engine lays it out, shown in a frame of its own so its styles never meet
  // the page's; scripts stay off inside it.
  function showReceiptModal(paymentId) {
    return getFeeReceiptDocument(paymentId, 'sheet', utcOffsetMinutes()).then(function (doc) {
      showReceipt(paymentId, doc);
    });
  }

  function showReceipt(paymentId, doc) {
    $('receiptBody').replaceChildren(documentFrame(doc, 'Fee receipt', '.receipt'));
    receipt = { paymentId: paymentId, doc: doc };
    receiptDialog.open();
  }

  // The stored payment's receipt, with the student as the records hold him now.
  function reprrintReceipt(paymentId) {
    return getFeeReceiptDocument(paymentId, 'sheet', utcOffsetMinutes())
      .then(function (doc) {
        collectDialog.close();
        showReceipt(paymentId, doc);
      })
      .catch(function (err) {
        showError(err, 'Reprint');
      });
  }

  function printReceipt() {
    if (!receipt) return Promise.resolve();
    return getFeeReceiptDocument(receipt.paymentId, 'print', utcOffsetMinutes())
      .then(printDocument)
      .catch(function (err) {
        showError(err, 'Print receipt');
      });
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
  $('annualFee').addEventListener('input', updateInstPreviews);
  $('feeClass').addEventListener('change', showFeeFormMode);
  $('feeForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveFeeStructure();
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
  $('collectBtn').addEventListener('click', collectFee);
  // Enter in a field of the dialog collects, as the button does, under the same guard.
  $('collectForm').addEventListener('submit', function (e) {
    e.preventDefault();
  });
  $('collectForm').addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || e.target.tagName !== 'INPUT' || e.target.type === 'radio') return;
    e.preventDefault();
    collectFee();
  });
  $('receiptPrintBtn').addEventListener('click', printReceipt);
  $('receiptPdfBtn').addEventListener('click', downloadReceiptPDF);

  // The collection tab's "Filter by Class": "All Classes", then every class in the engine's order.
  function fillClassFilter() {
    return getAllClassesSorted().then(function (classes) {
      const select = $('feeClassFilter');
      select.replaceChildren(el('option', '', 'All Classes'));
      select.firstChild.value = '';
      classes.forEach(function (c) {
        const o = el('option', '', c.name);
        o.value = String(c.id);
        select.appendChild(o);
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
    switchTab: switchTab,
    updateInstPreviews: updateInstPreviews,
    editFeeMaster: editFeeMaster,
    loadFeeStudents: loadFeeStudents,
    renderFeeTable: renderFeeTable,
    feePageNav: feePageNav,
    openCollect: openCollect,
    showReceiptModal: showReceiptModal,
    reprrintReceipt: reprrintReceipt,
    printReceipt: printReceipt,
    downloadReceiptPDF: downloadReceiptPDF,
  });

  startPage(loadFinancePage, { failure: 'Could not load the fee page' });
})();
