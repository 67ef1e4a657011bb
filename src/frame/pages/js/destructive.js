// Before and after a destructive action. confirmDeletion(kind, id, message, onConfirm, action) asks
// as showConfirm does, its message joined by what the engine counts the delete would take with it
// (deletionPreview: "Class 10 and its 3 students, … will be deleted"); undoToast(message, answer,
// page) is the action's success toast, offering "↩ Undo" while it shows. Needs door.js and
// messages.js first.
(function () {
  'use strict';

  window.defineCommands(['deletionPreview', 'undoLastAction']);

  // One question at a time: a second press while the counts are read asks nothing more.
  let asking = false;

  // The counts come before the first warning line, else last.
  function withDetail(message, text) {
    const pieces = Array.isArray(message) ? message.slice() : [message];
    const at = pieces.findIndex(function (piece) {
      return piece !== null && typeof piece === 'object' && 'note' in piece;
    });
    pieces.splice(at < 0 ? pieces.length : at, 0, { detail: text });
    return pieces;
  }

  // kind: 'class', 'subject', 'activity', 'student' or 'transport' (an assignment), as the engine
  // names them. When the counts cannot be read (the record has gone meanwhile) nothing is asked and
  // an error toast says why.
  function confirmDeletion(kind, id, message, onConfirm, action) {
    if (asking) return Promise.resolve();
    asking = true;
    return window
      .deletionPreview(kind, id)
      .then(
        function (preview) {
          showConfirm(withDetail(message, preview.text), onConfirm, action);
        },
        function (err) {
          console.error('Deletion preview:', err);
          showToast('The delete could not be prepared: ' + errorMessage(err), 'error', 5000);
        },
      )
      .then(function () {
        asking = false;
      });
  }

  // answer: what the destructive command answered; its `undo` ({ id, what }) says the engine keeps
  // what the action changed. Without it the toast is the plain success toast (page.duration ms, when
  // given). "↩ Undo" runs through
  // page.guard (the page's one guard for writes), then a toast says what was undone and
  // page.reload() reads the page's lists again; a refusal (something was written since) shows as
  // an error toast. Resolves, once the toast has gone, to whether the action was undone.
  function undoToast(message, answer, page) {
    const undo = answer && answer.undo;
    if (!undo) {
      showToast(message, 'success', page.duration);
      return Promise.resolve(false);
    }
    return new Promise(function (resolve) {
      let undone = false;
      let running = null;
      function run() {
        // A save under way ends first; the button can then be pressed again.
        if (page.guard.isBusy()) return false;
        running = page.guard.run(null, null, function () {
          return window.undoLastAction(undo.id).then(function (done) {
            undone = true;
            showToast('Undone: ' + (done && done.what ? done.what : undo.what));
            return page.reload();
          });
        });
        return running;
      }
      showToast(message, 'success', null, {
        label: '↩ Undo',
        run: run,
        onLeave: function () {
          Promise.resolve(running).then(function () {
            resolve(undone);
          });
        },
      });
    });
  }

  window.confirmDeletion = confirmDeletion;
  window.undoToast = undoToast;
})();
