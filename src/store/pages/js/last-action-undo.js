// The Backup page's offer to undo the newest destructive action (a delete, a restore, a full reset,
// an import): shown only while the engine says it can still be undone (nothing written since), with
// what it was and when. refreshLastAction() reads it again (the summary's loading calls it).
// window.lastActionUndo = { guard, reload } is what the page's own toasts give undoToast, so every
// undo on this page runs through one guard and leaves the page read again. Needs destructive.js.
(function () {
  'use strict';

  defineCommands(['lastAction']);

  const guard = saveGuard();
  let offered = null;

  function $(id) {
    return document.getElementById(id);
  }

  function pad2(n) {
    return (n < 10 ? '0' : '') + n;
  }

  // "16 Dec 2026, 14:05" in the clerk's own time.
  function whenText(iso) {
    const moment = new Date(iso);
    if (isNaN(moment.getTime())) return '';
    return formatDate(iso) + ', ' + pad2(moment.getHours()) + ':' + pad2(moment.getMinutes());
  }

  function refreshLastAction() {
    return window.lastAction().then(
      function (last) {
        offered = last && last.undoable ? last : null;
        $('lastAction').classList.toggle('hidden', !offered);
        if (!offered) return;
        $('lastActionWhat').textContent = offered.what;
        const when = whenText(offered.at);
        $('lastActionWhen').textContent = when ? '(' + when + ')' : '';
      },
      function (err) {
        console.error('Last action:', err);
        offered = null;
        $('lastAction').classList.add('hidden');
        showToast('The last change could not be read: ' + errorMessage(err), 'error', 5000);
      },
    );
  }

  function reload() {
    return window.loadSummary();
  }

  function undoNewest() {
    if (!offered || guard.isBusy()) return;
    const last = offered;
    showConfirm(
      ['Undo the last change, ', { bold: last.what }, '?'],
      function () {
        guard
          .run($('lastActionUndo'), '⏳ Undoing...', function () {
            return window.undoLastAction(last.id).then(function (done) {
              showToast('Undone: ' + (done && done.what ? done.what : last.what));
            });
          })
          .then(reload);
      },
      { label: '↩ Undo', tone: 'primary' },
    );
  }

  $('lastActionUndo').addEventListener('click', undoNewest);

  window.refreshLastAction = refreshLastAction;
  window.lastActionUndo = { guard: guard, reload: reload };
})();
