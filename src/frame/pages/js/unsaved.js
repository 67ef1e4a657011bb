// Entries that leaving would lose: guardUnsaved(changed, question) for a page's own entries,
// watchUnsaved(form) for a form, askToLeave(message) for the program's own "Stay" / "Leave without
// saving" question, leavePage(href) to go elsewhere asking first.
(function () {
  'use strict';

  // Entries that leaving would lose. guardUnsaved(changed, question) tells the frame how to know
  // that a page holds some: changed() is true while they are there, and question (text, or a
  // function giving it) is what to ask before leaving ("… Leave the page and lose them?"). While any
  // says so, every way of leaving that the program makes itself (its links, leavePage(href)) asks
  // first in the program's own dialog; reloading or closing the page gets the web view's own
  // question, the only one a page can raise there.
  const unsavedChecks = [];
  let leaving = false;

  function unsavedNow() {
    for (let i = 0; i < unsavedChecks.length; i++) if (unsavedChecks[i].changed()) return unsavedChecks[i];
    return null;
  }

  // The program's own question before unsaved entries are dropped: "Stay" is the default (focused,
  // and Esc or a click beside the box answer it), "Leave without saving" the other choice. message
  // is text or pieces, as for showConfirm; resolves to true for leaving.
  function askToLeave(message) {
    return new Promise(function (resolve) {
      showConfirm(
        [{ bold: 'Unsaved entries' }, '\n'].concat(message),
        function () {
          resolve(true);
        },
        {
          label: 'Leave without saving',
          cancel: 'Stay',
          onCancel: function () {
            resolve(false);
          },
        },
      );
    });
  }

  // Goes to another page of the program, asking first while there are unsaved entries; resolves to
  // whether it went.
  function leavePage(href) {
    const pending = unsavedNow();
    const question =
      pending && (typeof pending.question === 'function' ? pending.question() : pending.question);
    return (pending ? askToLeave(question) : Promise.resolve(true)).then(function (go) {
      if (go) {
        leaving = true;
        window.location.href = href;
      }
      return go;
    });
  }

  function guardUnsaved(changed, question) {
    if (!unsavedChecks.length) {
      window.addEventListener('beforeunload', function (e) {
        if (leaving || !unsavedNow()) return;
        e.preventDefault();
        e.returnValue = '';
      });
      document.addEventListener('click', function (e) {
        if (e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.metaKey || e.shiftKey || !unsavedNow())
          return;
        const link = e.target.closest && e.target.closest('a[href]');
        if (!link || link.hasAttribute('download') || (link.target && link.target !== '_self')) return;
        if (link.getAttribute('href').charAt(0) === '#') return;
        e.preventDefault();
        leavePage(link.href);
      });
    }
    unsavedChecks.push({ changed: changed, question: question });
  }

  // Unsaved entries of a form: watchUnsaved(form) marks the form changed on any input, and while it
  // is changed, leaving asks first (guardUnsaved). The page calls .clean() once the entries are saved
  // or cleared; .changed() tells whether there is anything to lose.
  function watchUnsaved(form) {
    let changed = false;
    function mark() {
      changed = true;
    }
    form.addEventListener('input', mark);
    form.addEventListener('change', mark);
    guardUnsaved(function () {
      return changed;
    }, 'This form has entries that are not saved yet. Leave the page and lose them?');
    return {
      changed: function () {
        return changed;
      },
      clean: function () {
        changed = false;
      },
    };
  }

  window.watchUnsaved = watchUnsaved;
  window.guardUnsaved = guardUnsaved;
  window.askToLeave = askToLeave;
  window.leavePage = leavePage;
})();
