// Small helpers every page script may use: makeElement(tag, className, text) (text as text, never
// markup), emptyState(icon, heading, text, extraClass) for a list with nothing to show, saveGuard()
// for saves, deletes and PDFs that must run one at a time, onKey(key, fn) for Ctrl+key,
// downloadBlob(blob, fileName), showTab(name) and errorMessage(err).
(function () {
  'use strict';

  function el(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // The box a list or a table shows when it has nothing to show: an icon, a heading and, when
  // given, a line of text (all as text). `extraClass` adds the page's own look ("card").
  function emptyState(icon, heading, text, extraClass) {
    const box = el('div', extraClass ? 'empty-state ' + extraClass : 'empty-state');
    box.appendChild(el('div', 'empty-icon', icon));
    box.appendChild(el('h3', '', heading));
    if (text) box.appendChild(el('p', '', text));
    return box;
  }

  // One save at a time: the buttons and keystrokes that save through one guard share it, so a
  // double click or a repeated Ctrl+S writes once. run(button, busyText, work) refuses while an
  // earlier run is under way; meanwhile the button is disabled (showing busyText, when given), and
  // afterwards it comes back with its own label whatever happened. `work` returns a promise and
  // reports its own failures; one it lets through is shown as an error toast.
  function saveGuard() {
    let busy = false;
    return {
      isBusy: function () {
        return busy;
      },
      run: function (button, busyText, work) {
        if (busy) return Promise.resolve();
        busy = true;
        const label = button ? button.textContent : '';
        if (button) {
          button.disabled = true;
          if (busyText) button.textContent = busyText;
        }
        return Promise.resolve()
          .then(work)
          .catch(function (err) {
            console.error(err);
            showToast(errorMessage(err), 'error', 5000);
          })
          .then(function () {
            busy = false;
            if (button && button.isConnected) {
              button.disabled = false;
              if (busyText && button.textContent === busyText) button.textContent = label;
            }
          });
      },
    };
  }

  // Ctrl (or Command) + key, matched exactly: "s" is not "S" (Ctrl+Shift+S).
  function onKey(key, fn) {
    document.addEventListener('keydown', function (e) {
      if ((e.ctrlKey || e.metaKey) && e.key === key) {
        e.preventDefault();
        fn(e);
      }
    });
  }

  // Offers a file to the user as a download under the given name.
  function downloadBlob(blob, fileName) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () {
      URL.revokeObjectURL(url);
    }, 10000);
  }

  // What a failure says: the error's message, or the thing thrown as text.
  function errorMessage(err) {
    return err && err.message ? err.message : String(err);
  }

  // Tabs of a page: the button whose data-tab is name and the panel #tab-<name> become the active
  // ones, every other tab and panel inactive.
  function showTab(name) {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      const on = b.getAttribute('data-tab') === name;
      b.classList.toggle('active', on);
      b.setAttribute('aria-selected', on ? 'true' : 'false');
    });
    document.querySelectorAll('.tab-panel').forEach(function (p) {
      p.classList.toggle('active', p.id === 'tab-' + name);
    });
  }

  window.makeElement = el;
  window.showTab = showTab;
  window.errorMessage = errorMessage;
  window.emptyState = emptyState;
  window.saveGuard = saveGuard;
  window.onKey = onKey;
  window.downloadBlob = downloadBlob;
})();
