// What the program says to the clerk: showToast(message, type, ms, action), the short note in the
// bottom corner, and showConfirm(message, onConfirm, action), the question asked before a change.
// Both take text (see putMessage): values from records need no escaping.
(function () {
  'use strict';

  const el = window.makeElement;
  const dialogFocus = window.dialogFocus;

  const TOAST_ICONS = { success: '✓', error: '✕', info: 'ℹ', warning: '⚠' };
  const MAX_TOASTS = 4;
  let toastStack = null;
  // What each toast does once it has gone (its action's onLeave), also when newer ones push it out.
  const whenGone = new WeakMap();

  // What a toast or a confirmation says. Text is shown as text, a line break ("\n") starting a new
  // line; a list mixes text with { bold: text }, { detail: text } (a line of its own, set apart: what
  // a delete takes with it) and { note: text } (the small warning line). Markup only through
  // { html }, for fixed wording and never for values from records.
  function putMessage(node, message) {
    if (message && typeof message === 'object' && !Array.isArray(message) && 'html' in message) {
      node.innerHTML = message.html;
      return;
    }
    const pieces = Array.isArray(message) ? message : [message];
    pieces.forEach(function (piece) {
      if (piece && typeof piece === 'object') {
        if ('bold' in piece) node.appendChild(el('b', null, String(piece.bold)));
        else if ('detail' in piece) node.appendChild(el('span', 'confirm-detail', String(piece.detail)));
        else if ('note' in piece) node.appendChild(el('small', 'confirm-warning', String(piece.note)));
        return;
      }
      String(piece === undefined || piece === null ? '' : piece)
        .split('\n')
        .forEach(function (line, i) {
          if (i) node.appendChild(document.createElement('br'));
          if (line) node.appendChild(document.createTextNode(line));
        });
    });
  }

  // message: text, pieces or { html }, as putMessage reads it. The look is shared.css's.
  // action, when given, is { label, run, onLeave }: a button in the toast ("↩ Undo"). Pressing it
  // runs run(); the button waits while the promise run() returns is under way, then the toast
  // leaves, unless that promise resolves to false (nothing was started: the button can be pressed
  // again). onLeave (optional) runs once the toast has gone, whichever way. A toast with an action
  // shows 8 s unless told otherwise. No toast leaves while the pointer is on it or the keyboard is
  // in it; its time starts again when they leave.
  function showToast(message, type, duration, action) {
    type = type || 'success';
    if (duration === undefined || duration === null) duration = action ? 8000 : 3000;
    if (!toastStack || !toastStack.isConnected) {
      toastStack = el('div', 'toast-stack');
      toastStack.id = 'toastStack';
      document.body.appendChild(toastStack);
    }
    // Any kind the frame does not know shows as info.
    const toast = el('div', 'toast toast-' + (TOAST_ICONS[type] ? type : 'info'));
    toast.setAttribute('role', 'status');
    const text = el('span', 'toast-message');
    putMessage(text, message);
    toast.appendChild(el('span', 'toast-icon', TOAST_ICONS[type] || 'ℹ'));
    toast.appendChild(text);
    if (action) {
      toast.classList.add('toast-with-action');
      toast.appendChild(actionButton(action, leave));
    }
    toastStack.appendChild(toast);
    // The stack grows upwards from the bottom corner: only the newest few stay, so it never climbs
    // over the page's buttons.
    const shown = toastStack.querySelectorAll('.toast:not(.leaving)');
    for (let i = 0; i < shown.length - MAX_TOASTS; i++) {
      shown[i].remove();
      if (whenGone.has(shown[i])) whenGone.get(shown[i])();
    }

    let timer = null;
    let over = false;
    function gone() {
      clearTimeout(timer);
      if (over) return;
      over = true;
      if (action && action.onLeave) action.onLeave();
    }
    whenGone.set(toast, gone);
    function leave() {
      if (over) return;
      gone();
      toast.classList.add('leaving');
      setTimeout(function () {
        toast.remove();
      }, 250);
    }
    function held() {
      return toast.matches(':hover') || toast.contains(document.activeElement);
    }
    function wait() {
      clearTimeout(timer);
      timer = setTimeout(function () {
        if (!held()) leave();
      }, duration);
    }
    toast.addEventListener('mouseenter', function () {
      clearTimeout(timer);
    });
    toast.addEventListener('focusin', function () {
      clearTimeout(timer);
    });
    toast.addEventListener('mouseleave', function () {
      if (!toast.contains(document.activeElement)) wait();
    });
    toast.addEventListener('focusout', function (e) {
      if (!toast.contains(e.relatedTarget) && !toast.matches(':hover')) wait();
    });
    wait();
  }

  // The button of a toast's action; leave() takes the toast away.
  function actionButton(action, leave) {
    const button = el('button', 'toast-action', action.label);
    button.type = 'button';
    button.addEventListener('click', function () {
      if (button.disabled) return;
      button.disabled = true;
      Promise.resolve()
        .then(action.run)
        .then(
          function (started) {
            if (started === false) button.disabled = false;
            else leave();
          },
          function (err) {
            console.error(err);
            showToast(window.errorMessage(err), 'error', 5000);
            leave();
          },
        );
    });
    return button;
  }

  // message: text, pieces or { html }, as putMessage reads it. The accepting button names
  // what it does: action is its label ("Delete", "↩ Undo") or { label, tone, cancel, onCancel }, where
  // tone 'danger' (the default) shows it red and 'primary' in the theme colour, cancel labels the
  // other button ("Cancel") and onCancel runs when the dialog is answered any other way. Esc and a
  // click on the dimmed area answer as the other button does; Enter presses the focused button, which
  // is the other one at first, so a stray Enter does nothing.
  function showConfirm(message, onConfirm, action) {
    action = typeof action === 'string' ? { label: action } : action || {};
    const overlay = el('div', 'confirm-overlay');
    const box = el('div', 'confirm-box');
    box.setAttribute('role', 'dialog');
    const text = el('div', 'confirm-message');
    putMessage(text, message);
    const buttons = el('div', 'confirm-buttons');
    const cancel = el('button', 'confirm-cancel', action.cancel || 'Cancel');
    cancel.type = 'button';
    const tone = action.tone === 'primary' ? 'confirm-primary' : 'confirm-delete';
    const confirm = el('button', 'confirm-accept ' + tone, action.label || 'Delete');
    confirm.type = 'button';
    buttons.appendChild(cancel);
    buttons.appendChild(confirm);
    box.appendChild(text);
    box.appendChild(buttons);
    overlay.appendChild(box);

    box.setAttribute('aria-modal', 'true');
    let release = null;
    function close() {
      overlay.remove();
      if (release) release();
    }
    function dismiss() {
      close();
      if (action.onCancel) action.onCancel();
    }
    cancel.addEventListener('click', dismiss);
    dialogFocus.onBackdropClick(overlay, dismiss);
    confirm.addEventListener('click', function () {
      close();
      onConfirm();
    });
    document.body.appendChild(overlay);
    release = dialogFocus.holdFocus(box, dismiss, cancel);
  }

  window.showToast = showToast;
  window.showConfirm = showConfirm;
})();
