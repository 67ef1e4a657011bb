// Identity cards of a class: the engine makes the cards as one print sheet, with the grid its cards
// take on a sheet of paper; the page shows that sheet's cards as the preview, hands the same sheet
// to the print window, and turns its cards into an A4 PDF on the same grid. Print and PDF always
// take the cards of the last drawing.
(function () {
  'use strict';

  window.defineCommands(['getIdCardsDocument']);

  const cls = document.getElementById('cls');
  const session = document.getElementById('session');
  const designation = document.getElementById('designation');
  const layout = radioChips('layout');
  const grid = document.getElementById('cardsGrid');
  const message = document.getElementById('cardsMessage');
  const cover = document.getElementById('pdfCover');
  const progress = document.getElementById('pdfProgress');

  let cards = null; // the sheet drawn last: { html, fileName, count, columns, rows }
  let drawing = 0; // each drawing's number: an older answer arriving late is dropped
  const guard = saveGuard(); // one PDF at a time

  function showMessage(icon, title, text) {
    cards = null;
    grid.replaceChildren();
    grid.classList.add('hidden');
    document.getElementById('messageIcon').textContent = icon;
    document.getElementById('messageTitle').textContent = title;
    document.getElementById('messageText').textContent = text;
    message.classList.remove('hidden');
  }

  // The engine's sheet is escaped throughout; its card styles and card groups are taken in as they
  // are, its printing step is not.
  function drawSheet(doc, design) {
    const sheet = new DOMParser().parseFromString(doc.html, 'text/html');
    const style = sheet.getElementById('idc-style');
    const old = document.getElementById('idc-style');
    if (old) old.remove();
    if (style) document.head.appendChild(document.importNode(style, true));
    grid.replaceChildren();
    sheet.querySelectorAll('.idc-page').forEach(function (group) {
      grid.appendChild(document.importNode(group, true));
    });
    document.body.dataset.design = design;
    message.classList.add('hidden');
    grid.classList.remove('hidden');
    cards = doc;
  }

  function loadCards() {
    const mine = ++drawing;
    const classId = cls.value;
    if (!classId) {
      showMessage(
        '🪪',
        'Select a class to preview ID cards',
        'Then you can download PDF or print the ID Cards',
      );
      return Promise.resolve();
    }
    const design = layout.value() || 'classic';
    return getIdCardsDocument(Number(classId), {
      design: design,
      session: session.value,
      designation: designation.value,
    })
      .then(function (doc) {
        if (mine !== drawing) return;
        if (!doc.count) {
          showMessage('👨‍🎓', 'There is no student in this class.', 'First, register the students');
          return;
        }
        drawSheet(doc, design);
      })
      .catch(function (err) {
        if (mine !== drawing) return;
        console.error('ID cards:', err);
        showMessage(
          '🪪',
          'Select a class to preview ID cards',
          'Then you can download PDF or print the ID Cards',
        );
        showToast('ID cards could not be made: ' + errorMessage(err), 'error');
      });
  }

  function printCards() {
    if (!cards) {
      showToast('Pehle class select karo', 'error');
      return Promise.resolve();
    }
    return printDocument(cards);
  }

  function exportPDF() {
    if (!cards) {
      showToast('Select any Class and try again', 'error');
      return Promise.resolve();
    }
    const doc = cards;
    return guard.run(null, null, function () {
      progress.textContent = '';
      cover.classList.remove('hidden');
      // Slots of the A4 PDF on the sheet's own grid: margin 8 mm, 4 mm between slots.
      return saveDocumentPdf(
        doc,
        {
          pageSize: [210, 297],
          margin: 8,
          gap: 4,
          columns: doc.columns,
          rows: doc.rows,
          background: '#ffffff',
          scale: 3,
          quality: 0.95,
        },
        function (done, total) {
          progress.textContent = done + ' / ' + total;
        },
      )
        .then(function () {
          showToast('PDF download successfully!');
        })
        .catch(function (err) {
          console.error('ID card PDF:', err);
          showToast('Error: ' + errorMessage(err), 'error');
        })
        .then(function () {
          cover.classList.add('hidden');
        });
    });
  }

  cls.addEventListener('change', loadCards);
  designation.addEventListener('change', loadCards);
  document.querySelectorAll('input[name="layout"]').forEach(function (r) {
    r.addEventListener('change', loadCards);
  });
  document.getElementById('printBtn').addEventListener('click', printCards);
  document.getElementById('pdfBtn').addEventListener('click', exportPDF);

  startPage(function () {
    return Promise.all([
      populateClassSelect(cls),
      sessionPreset(0).then(function (text) {
        session.value = text;
      }),
    ]);
  });

  Object.assign(window, { loadCards: loadCards, printCards: printCards, exportPDF: exportPDF });
})();
