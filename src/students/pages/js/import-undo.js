// Import of students, the undo of the last import until the next one. setUpImportUndo(guard) wires
// the button and answers the function that shows it when there is an import to undo; the guard is
// the import's own, so an undo never runs beside an import.
(function () {
  'use strict';

  window.defineCommands(['getLastImport', 'undoLastImport']);

  const count = window.importCount;
  const plural = window.importPlural;
  function $(id) {
    return document.getElementById(id);
  }

  window.setUpImportUndo = function (guard) {
    let lastImport = null;

    function refreshUndoImport() {
      return window.getLastImport().then(function (last) {
        lastImport = last;
        $('undoImportBtn').classList.toggle('hidden', !last);
      });
    }

    function undoImport() {
      if (guard.isBusy() || !lastImport) return;
      const last = lastImport;
      let text = [
        'Undo the last import?\nThe ',
        { bold: count(last.added) },
        ' students it added will be deleted',
      ];
      if (last.updated)
        text = text.concat([', the ', { bold: count(last.updated) }, ' it updated put back as they were']);
      if (last.classes)
        text = text.concat([', and the ', { bold: count(last.classes) }, ' classes it created deleted']);
      showConfirm(
        text.concat('.'),
        function () {
          guard
            .run(null, null, function () {
              return window
                .undoLastImport(last.importId)
                .then(function (r) {
                  showToast(
                    'Import undone: ' +
                      plural(r.removed, 'student', 'students') +
                      ' removed' +
                      (r.restored ? ', ' + count(r.restored) + ' put back' : ''),
                    'success',
                    5000,
                  );
                })
                .catch(function (err) {
                  console.error('Undo import:', err);
                  showToast(errorMessage(err), 'error', 6000);
                });
            })
            .then(function () {
              return Promise.all([window.loadRegister(), refreshUndoImport()]);
            })
            .catch(function (err) {
              showToast('The students could not be read: ' + errorMessage(err), 'error');
            });
        },
        '↩ Undo',
      );
    }

    $('undoImportBtn').addEventListener('click', undoImport);
    return refreshUndoImport;
  };
})();
