// The blank admission form: a dialog to choose the background, then the engine's document saved as
// a one-page A4 PDF through the shared document path (documents.js).
(function () {
  'use strict';

  window.defineCommands(['getAdmissionFormDocument', 'admissionFileName']);

  const SWATCHES = [
    ['White', '#ffffff'],
    ['Sky Blue', '#e8f4fd'],
    ['Cream', '#fff9e6'],
    ['Mint', '#edf7ed'],
    ['Lavender', '#fdf0fb'],
  ];

  let chosenColour = '#ffffff';
  const guard = saveGuard(); // one PDF at a time

  const dialog = pageDialog(document.getElementById('admissionModal'));
  const swatchRow = document.getElementById('swatches');

  const el = window.makeElement;

  function drawSwatches() {
    swatchRow.replaceChildren();
    SWATCHES.forEach(function (s) {
      const b = el('button', 'swatch' + (s[1] === chosenColour ? ' chosen' : ''));
      b.type = 'button';
      b.dataset.colour = s[1];
      b.setAttribute('aria-pressed', s[1] === chosenColour ? 'true' : 'false');
      const chip = el('span', 'swatch-chip');
      chip.style.background = s[1];
      b.appendChild(chip);
      b.appendChild(el('span', 'swatch-name', s[0]));
      b.addEventListener('click', function () {
        chosenColour = s[1];
        drawSwatches();
      });
      swatchRow.appendChild(b);
    });
  }

  function openAdmissionFormModal() {
    drawSwatches();
    dialog.open();
  }

  function closeAdmissionModal() {
    dialog.close();
  }

  function downloadAdmissionPDF() {
    if (guard.isBusy()) return Promise.resolve();
    const colour = chosenColour || '#ffffff';
    closeAdmissionModal();
    return guard.run(null, null, function () {
      showToast('PDF is generating...', 'info', 8000);
      return getAdmissionFormDocument(colour)
        .then(function (doc) {
          return saveDocumentPdf(doc, { pageSize: [210, 297], margin: 10, background: colour });
        })
        .then(function () {
          showToast('✅ PDF has been downloaded!');
        })
        .catch(function (err) {
          console.error('Admission form PDF:', err);
          showToast('PDF error: ' + errorMessage(err), 'error');
        });
    });
  }

  document.getElementById('admissionFormBtn').addEventListener('click', openAdmissionFormModal);
  document.getElementById('admissionDownload').addEventListener('click', downloadAdmissionPDF);

  Object.assign(window, {
    openAdmissionFormModal: openAdmissionFormModal,
    closeAdmissionModal: closeAdmissionModal,
    downloadAdmissionPDF: downloadAdmissionPDF,
  });
})();
