// Dialogs and the keyboard: while a dialog is open it holds the focus, and pageDialog(overlay,
// onClose) opens and closes a dialog written in the page's markup. The confirmation box
// (messages.js) and the page start-up (frame.js) use the same holding through window.dialogFocus.
(function () {
  'use strict';

  // Dialogs hold the keyboard while open: focus moves into the box, Tab and Shift+Tab go round
  // inside it, Esc answers Cancel, and closing gives focus back to where it was. A dialog opened
  // over another (a confirmation over a page dialog) holds it until it closes.
  const heldDialogs = [];
  const FOCUSABLE =
    'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
    'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

  function focusablesIn(box) {
    return Array.prototype.filter.call(box.querySelectorAll(FOCUSABLE), function (e) {
      return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    });
  }

  document.addEventListener(
    'keydown',
    function (e) {
      const held = heldDialogs[heldDialogs.length - 1];
      if (!held) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        held.cancel();
      } else if (e.key === 'Tab') {
        const list = focusablesIn(held.box);
        if (!list.length) {
          e.preventDefault();
          return;
        }
        const at = list.indexOf(document.activeElement);
        const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : at === list.length - 1 ? 0 : at + 1;
        if (at === -1 || next === 0 || next === list.length - 1) {
          e.preventDefault();
          list[at === -1 ? 0 : next].focus();
        }
      }
    },
    true,
  );

  // A click that leaves focus outside the top dialog (on the dimmed area) brings it back in.
  document.addEventListener('focusin', function (e) {
    const held = heldDialogs[heldDialogs.length - 1];
    if (held && !held.box.contains(e.target)) {
      const list = focusablesIn(held.box);
      (list[0] || held.box).focus();
    }
  });

  // Holds the keyboard in box until the returned release() runs; first (optional) takes focus.
  function holdFocus(box, cancel, first) {
    const before = document.activeElement;
    const held = { box: box, cancel: cancel };
    heldDialogs.push(held);
    if (!box.hasAttribute('tabindex')) box.setAttribute('tabindex', '-1');
    const target = first || focusablesIn(box)[0] || box;
    target.focus();
    return function release() {
      const i = heldDialogs.indexOf(held);
      if (i < 0) return;
      heldDialogs.splice(i, 1);
      if (before && before.isConnected && typeof before.focus === 'function') before.focus();
    };
  }

  // A click on the dimmed area runs onClick only when it also started there: a press inside the box
  // that ends outside it (selecting text and overshooting) is a drag, and the browser would report
  // it as a click on the overlay.
  function onBackdropClick(overlay, onClick) {
    let pressedOnBackdrop = false;
    overlay.addEventListener('mousedown', function (e) {
      pressedOnBackdrop = e.target === overlay;
    });
    overlay.addEventListener('click', function (e) {
      const started = pressedOnBackdrop;
      pressedOnBackdrop = false;
      if (e.target === overlay && started) onClick();
    });
  }

  // A dialog written in the page's markup: a .modal-overlay (hidden at first) holding its .modal.
  // It closes on its ✕ (.btn-close), on any button marked data-dialog-close ("Cancel", "Close"),
  // and on a click on the dimmed area outside the box, never on a click inside it. onClose, if
  // given, runs after each close.
  // While open it holds the keyboard (Esc closes it as its Cancel does); focus goes to its first
  // field or button past the ✕, and back to where it was on closing.
  function pageDialog(overlay, onClose) {
    let release = null;
    function close() {
      if (overlay.classList.contains('hidden')) return;
      overlay.classList.add('hidden');
      if (release) release();
      release = null;
      if (onClose) onClose();
    }
    overlay.addEventListener('click', function (e) {
      if (e.target !== overlay && e.target.closest('.btn-close, [data-dialog-close]')) close();
    });
    onBackdropClick(overlay, close);
    return {
      open: function () {
        if (!overlay.classList.contains('hidden') && release) return;
        overlay.classList.remove('hidden');
        const box = overlay.querySelector('.modal') || overlay;
        const inside = focusablesIn(box).filter(function (e) {
          return !e.classList.contains('btn-close');
        });
        release = holdFocus(box, close, inside[0]);
      },
      close: close,
    };
  }

  // Option chips: <label class="radio-btn"><input type="radio" name="…" value="…" />Text</label>.
  // The round button is out of sight but keeps the keyboard: Tab reaches the group, arrows move
  // between its options, Space chooses, and the chip shows a focus ring (class "focus-ring", set

  // A field the keyboard can reach now: focusable, shown, and not disabled.
  function canFocus(element) {
    return element.matches(FOCUSABLE) && focusablesIn(element.parentNode).indexOf(element) >= 0;
  }

  window.pageDialog = pageDialog;
  // For the frame's own scripts: the held dialogs, and how a box takes and gives back the focus.
  window.dialogFocus = {
    focusablesIn: focusablesIn,
    canFocus: canFocus,
    holdFocus: holdFocus,
    onBackdropClick: onBackdropClick,
    holding: function () {
      return heldDialogs.length > 0;
    },
  };
})();
