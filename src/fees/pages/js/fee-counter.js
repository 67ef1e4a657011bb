// What the two fee counters share, class fees and transport alike: the tabs, the table's message
// rows, student cells and pager, error toasts, the collection dialog's one guarded collection
// (its button, or Enter in one of its fields) and the receipt view with its frame, print and PDF.
// Each page makes its counter with feeCounter({...}) and keeps only what is its own.
(function () {
  'use strict';

  const el = window.makeElement;
  function $(id) {
    return document.getElementById(id);
  }

  // The failure in an error toast; the console keeps the whole error under the page's label.
  function showError(err, label) {
    console.error(label + ':', err);
    showToast(errorMessage(err), 'error');
  }

  function button(cls, text, onClick, title) {
    const b = el('button', cls, text);
    b.type = 'button';
    if (title) b.title = title;
    if (onClick) b.addEventListener('click', onClick);
    return b;
  }
  function option(value, text) {
    const o = el('option', '', text);
    o.value = String(value);
    return o;
  }
  // An empty choice or field is no number (null), not 0.
  function numberOrNull(value) {
    return value === '' ? null : Number(value);
  }
  // Today's month (0 for January) and year, on the school's calendar.
  function currentMonthYear() {
    const today = todayLocalDate().split('-');
    return { month: Number(today[1]) - 1, year: Number(today[0]) };
  }

  // ---------- Tabs and tables ----------

  const switchTab = window.showTab;

  function wireTabs() {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      b.addEventListener('click', function () {
        switchTab(b.dataset.tab);
      });
    });
  }

  // The one row a table shows in place of its rows ("No records", "No students found").
  function emptyRow(span, text) {
    const tr = el('tr', 'empty-row');
    const td = el('td', '', text);
    td.colSpan = span;
    tr.appendChild(td);
    return tr;
  }

  // A student's name in bold, the father's name under it when known, and the roll line when the
  // page gives one.
  function studentCell(r, rollText) {
    const td = el('td');
    td.appendChild(el('b', 'student-name', r.name));
    if (r.fatherName) td.appendChild(el('span', 'father-name', 'Father: ' + r.fatherName));
    if (rollText !== null) td.appendChild(el('div', 'student-roll', 'Roll: ' + rollText));
    return td;
  }

  // The class as a blue pill, or "—" when the student has none.
  function classCell(className) {
    const td = el('td');
    td.appendChild(
      className === '—' ? document.createTextNode('—') : el('span', 'pill pill-blue', className),
    );
    return td;
  }

  // The pager under a table of pages of pageSize rows: `prefix` names its elements (feePager,
  // feePageText, feePrev, feeNext); shown only when there is more than one page.
  function showPager(prefix, table, pageSize) {
    $(prefix + 'Pager').classList.toggle('hidden', table.total <= pageSize);
    $(prefix + 'PageText').textContent =
      'Page ' + table.page + ' of ' + table.pages + ' (' + table.total + ' students)';
    $(prefix + 'Prev').disabled = table.page <= 1;
    $(prefix + 'Next').disabled = table.page >= table.pages;
  }

  // ---------- Receipt view ----------

  // The receipt dialog, the same on both pages but for its title and its print button's text.
  function receiptModal(title, printText) {
    const overlay = el('div', 'modal-overlay hidden');
    overlay.id = 'receiptModal';
    const box = overlay.appendChild(el('div', 'modal receipt-modal'));
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    box.setAttribute('aria-labelledby', 'receiptTitle');
    const header = box.appendChild(el('div', 'modal-header'));
    header.appendChild(el('div', 'modal-title', title)).id = 'receiptTitle';
    header.appendChild(button('btn-close', '✕')).setAttribute('aria-label', 'Close');
    box.appendChild(el('div', 'modal-body receipt-body')).id = 'receiptBody';
    const footer = box.appendChild(el('div', 'modal-footer'));
    footer.appendChild(button('btn btn-outline', 'Close')).setAttribute('data-dialog-close', '');
    footer.appendChild(button('btn btn-outline', '📥 PDF Download')).id = 'receiptPdfBtn';
    footer.appendChild(button('btn btn-primary', printText)).id = 'receiptPrintBtn';
    document.querySelector('main').appendChild(overlay);
    return overlay;
  }

  // ---------- The counter ----------

  // options:
  //   receiptTitle, printText, frameTitle: the receipt view's texts;
  //   receiptDocument(key, look): the engine's receipt document of a payment key ('sheet' to show,
  //     'print' for the print window);
  //   onCollectClose(): runs when the collection dialog closes;
  //   ready(): false when there is nothing to collect (it says why itself, if anything);
  //   book(): reads the dialog and stores the collection, resolving to the booked answer
  //     ({receiptNo, ...});
  //   bookedText(booked), receiptKey(booked): the success toast and the receipt to show;
  //   refresh(): redraws the table after a collection, reporting its own failure;
  //   failure: the console's label for a refused collection.
  // Every collection goes through one guard, whether its button or Enter in a text field of the
  // dialog started it, so a double press books once; the receipt PDF has a guard of its own.
  function feeCounter(options) {
    const collectGuard = saveGuard();
    const pdfGuard = saveGuard();
    let receipt = null; // {key, doc}

    const collectDialog = pageDialog($('collectModal'), options.onCollectClose);
    const receiptDialog = pageDialog(receiptModal(options.receiptTitle, options.printText), function () {
      receipt = null;
      $('receiptBody').replaceChildren();
    });

    function collect() {
      if (collectGuard.isBusy() || !options.ready()) return Promise.resolve();
      return collectGuard.run($('collectBtn'), '⏳ Saving...', function () {
        const shown = $('collectReceipt').value;
        return options
          .book()
          .then(function (booked) {
            collectDialog.close();
            showToast(options.bookedText(booked));
            noteReceiptNumber(shown, booked.receiptNo);
            return Promise.all([options.refresh(), showReceipt(options.receiptKey(booked))]);
          })
          .catch(function (err) {
            showError(err, options.failure);
          });
      });
    }

    // The receipt as the engine lays it out, shown in a frame of its own so its styles never meet
    // the page's; scripts stay off inside it.
    function showDocument(key, doc) {
      $('receiptBody').replaceChildren(documentFrame(doc, options.frameTitle, '.receipt'));
      receipt = { key: key, doc: doc };
      receiptDialog.open();
    }

    function showReceipt(key) {
      return options.receiptDocument(key, 'sheet').then(function (doc) {
        showDocument(key, doc);
      });
    }

    // A stored payment's receipt from the dialog's history, with the student as the records hold
    // him now: the dialog gives way to the receipt.
    function reprint(key) {
      return options
        .receiptDocument(key, 'sheet')
        .then(function (doc) {
          collectDialog.close();
          showDocument(key, doc);
        })
        .catch(function (err) {
          showError(err, 'Reprint');
        });
    }

    function printReceipt() {
      if (!receipt) return Promise.resolve();
      return options
        .receiptDocument(receipt.key, 'print')
        .then(printDocument)
        .catch(function (err) {
          showError(err, 'Print receipt');
        });
    }

    function downloadReceiptPDF() {
      if (!receipt) return Promise.resolve();
      const doc = receipt.doc;
      return pdfGuard.run($('receiptPdfBtn'), null, function () {
        return saveReceiptPdf(doc).catch(function (err) {
          showError(err, 'Receipt PDF');
        });
      });
    }

    $('collectBtn').addEventListener('click', collect);
    // Enter in a field of the dialog collects, as the button does, under the same guard; on a
    // tick box or an option chip it stays theirs.
    $('collectForm').addEventListener('submit', function (e) {
      e.preventDefault();
    });
    $('collectForm').addEventListener('keydown', function (e) {
      const target = e.target;
      if (
        e.key !== 'Enter' ||
        target.tagName !== 'INPUT' ||
        target.type === 'radio' ||
        target.type === 'checkbox'
      )
        return;
      e.preventDefault();
      collect();
    });
    $('receiptPrintBtn').addEventListener('click', printReceipt);
    $('receiptPdfBtn').addEventListener('click', downloadReceiptPDF);

    return {
      collectDialog: collectDialog,
      collect: collect,
      showReceipt: showReceipt,
      reprint: reprint,
      printReceipt: printReceipt,
      downloadReceiptPDF: downloadReceiptPDF,
    };
  }

  // The receipt number a collection dialog shows is a suggestion: the engine numbers the collection
  // when it writes it. When another collection took the suggested number meanwhile, the clerk is
  // told which number the receipt carries.
  function noteReceiptNumber(shown, stored) {
    if (!stored || stored === shown) return;
    showToast(
      'Receipt No. ' + shown + ' was taken by another collection; this receipt is ' + stored,
      'info',
      6000,
    );
  }

  window.feePages = {
    button: button,
    option: option,
    numberOrNull: numberOrNull,
    currentMonthYear: currentMonthYear,
    showError: showError,
    switchTab: switchTab,
    wireTabs: wireTabs,
    emptyRow: emptyRow,
    studentCell: studentCell,
    classCell: classCell,
    showPager: showPager,
    feeCounter: feeCounter,
  };
})();
