// Promote Students, the history tab: the promotions done, newest first, and the undo of the last
// one. setUpPromotionHistory(guard, afterUndo) wires the tab and answers its drawing function; the
// guard is the page's one promotion or undo at a time.
(function () {
  'use strict';

  defineCommands(['getPromotionHistory', 'undoLastPromotion']);

  const el = window.makeElement;
  const emptyState = window.emptyState;
  function $(id) {
    return document.getElementById(id);
  }

  window.setUpPromotionHistory = function (guard, afterUndo) {
    function historyRow(entry, undoable) {
      const students = Array.isArray(entry.students) ? entry.students : [];
      const row = el('div', 'history-row');
      const main = el('div', 'history-main');
      const title = el('div', 'history-title', String(entry.fromClass) + ' → ' + String(entry.toClass));
      title.appendChild(el('span', 'pill pill-blue', entry.session ? String(entry.session) : '—'));
      main.appendChild(title);
      main.appendChild(
        el('div', 'history-meta', formatDate(entry.date) + ' · ' + students.length + ' students promoted'),
      );
      const names = students.slice(0, 5).map(function (s) {
        return s && s.name !== undefined && s.name !== null ? String(s.name) : '';
      });
      main.appendChild(
        el('div', 'history-names', 'Students: ' + names.join(', ') + (students.length > 5 ? ' +more' : '')),
      );
      if (undoable) {
        const undo = el('button', 'btn btn-outline btn-sm history-undo', '↩ Undo last promotion');
        undo.type = 'button';
        undo.id = 'undoBtn';
        undo.addEventListener('click', function () {
          undoPromotion(entry);
        });
        main.appendChild(undo);
      }
      row.appendChild(main);
      const count = el('div', 'history-count');
      count.appendChild(el('strong', '', String(students.length)));
      count.appendChild(el('span', '', 'students'));
      row.appendChild(count);
      return row;
    }

    function renderHistory() {
      return window.getPromotionHistory().then(
        function (view) {
          const list = $('historyList');
          list.textContent = '';
          if (!view.entries.length) {
            list.appendChild(
              emptyState('📋', 'No promotions done yet', 'Go to the Promote tab and promote the students'),
            );
            return;
          }
          view.entries.forEach(function (entry, i) {
            list.appendChild(historyRow(entry, i === 0 && entry.id === view.undoId));
          });
        },
        function (err) {
          console.error('History:', err);
          showToast('The promotion history could not be read: ' + errorMessage(err), 'error', 5000);
        },
      );
    }

    function clearHistory() {
      showConfirm(
        'Do you want to delete all promotion history?',
        function () {
          window.clearAllPromotionHistory().then(
            function () {
              renderHistory();
              showToast('History cleared', 'success');
            },
            function (err) {
              showToast('The history could not be cleared: ' + errorMessage(err), 'error', 5000);
            },
          );
        },
        'Delete',
      );
    }

    function undoPromotion(entry) {
      if (guard.isBusy()) return;
      const n = Array.isArray(entry.students) ? entry.students.length : 0;
      showConfirm(
        [
          'Undo the promotion of ',
          { bold: n + ' students' },
          ' from "' + entry.fromClass + '" to "' + entry.toClass + '"?',
          {
            note: 'They go back with the marks, working days and activity grades they had, and this history entry is removed.',
          },
        ],
        function () {
          guard.run(null, null, function () {
            return window.undoLastPromotion(entry.id).then(
              function (result) {
                showToast(
                  '↩ ' + result.restored + ' students are back in ' + result.fromClass + ' class',
                  'success',
                  5000,
                );
                renderHistory();
                afterUndo();
              },
              function (err) {
                showToast(errorMessage(err), 'error', 6000);
                renderHistory();
              },
            );
          });
        },
        { label: '↩ Undo', tone: 'primary' },
      );
    }

    $('clearHistoryBtn').addEventListener('click', clearHistory);
    return renderHistory;
  };
})();
