// The page frame and the shared page functions.
//
// How a page uses the frame
// -------------------------
// In <head>, in this order:
//     <link rel="stylesheet" href="shared.css" />
//     <script src="js/door.js"></script>
//     <script src="js/store.js"></script>
//     <script src="js/frame.js"></script>
//     (then any libraries the page needs, e.g. vendor/jspdf.umd.min.js)
// In <body>: only the page's own content, inside <main class="main-content">, opening with its header:
//     <main class="main-content">
//       <div class="page-header">
//         <div>
//           <h1 class="page-title"><span class="page-icon">📚</span>Class &amp; Subjects</h1>
//           <p class="page-subtitle">Manage classes, sections and subjects</p>
//         </div>
//         <div class="page-actions"><button class="btn btn-primary">…</button></div>  (optional)
//       </div>
//       … the page's cards, tables …
//     </main>
//     <script src="js/<page>.js"></script>     (the page's own logic, last)
// Do not write the sidebar or the top bar: this script puts them in front of the page's content as
// soon as the body exists. The active sidebar link, the top-bar placeholder ("Loading...",
// "Sorvint School" or "Sorvint") and the document title all follow from the page's file name in the
// address (students.html, registration.html?edit=5 -> registration.html). A page whose file name is
// not its sidebar entry may name it on the body: <body data-page="students.html">. A page that
// stands outside the frame (the school profile) says so on its body: <body data-frame="none">.
// Start-up of every page, the last line of its script:
//     startPage(loadMyPage);
// It asks for the store's state, fills the top bar (framed pages) and runs loadMyPage (which may
// return a promise) side by side, reports a failed start, and then says the page is ready:
// document.body.dataset.ready becomes '1' and window.pageReady (the promise startPage returns)
// resolves. Options:
// { failure: 'Could not load the dashboard' } leads the error toast; { onError(err) } reports a
// failed start instead of the toast (a message box, a line in a table); { focus() } names the field
// the keyboard starts in. Without it the page opens with the focus in its field marked
// data-autofocus, else in its first field; the sidebar's "Skip to the form" leads there too.
// The top bar's right-hand area is #topbarRight (only the dashboard writes into it).
// Repeated page pieces: radioChips(name, root) for option chips, pageDialog(overlay, onClose) for
// a dialog written in the page's markup, watchUnsaved(form) for a form whose entries must not be lost
// by leaving, guardUnsaved(changed, question) for any other page's entries, askToLeave(message) for
// the program's own "Stay" / "Leave without saving" question, leavePage(href) to go elsewhere asking
// first.
// Shared helpers for page scripts: makeElement(tag, className, text) (text as text, never markup),
// emptyState(icon, heading, text, extraClass) for a list with nothing to show, saveGuard() for
// saves that must run one at a time,
// downloadBlob(blob, fileName), showToast, showConfirm, formatDate, formatRupee and the others
// exported at the end of this file.
// Toasts and confirmations take text (see putMessage): values from records need no escaping.
// Shared page functions (globals): startPage(load, options), injectSchoolHeader, showToast(msg, type,
// ms), showConfirm(msg, fn, action), formatDate(iso), formatRupee(n) (both synchronous, for drawing tables),
// populateClassSelect(sel, placeholder) (classes in the engine's order of names), suggestRollNo(classId),
// getInstDueDate(idx) and sessionPreset(yearsAhead) (promises; the session text comes from the
// engine's one rule), onKey(key, fn), radioChips(name, root), pageDialog(overlay, fn), escapeHtml(text), and for engine commands that take the local day or zone: todayLocalDate()
// ("2025-08-16") and utcOffsetMinutes() (India: 330).
(function () {
  'use strict';

  const NAV = [
    {
      label: 'Main',
      links: [
        ['🏠', 'Dashboard', 'index.html'],
        ['📝', 'New Registration', 'registration.html'],
        ['👨‍🎓', 'Students', 'students.html'],
      ],
    },
    {
      label: 'Academic',
      links: [
        ['📚', 'Class & Subjects', 'academic.html'],
        ['✏️', 'Marks Entry', 'marks-entry.html'],
        ['🪪', 'ID Cards', 'id-card.html'],
      ],
    },
    {
      label: 'Finance',
      links: [
        ['💰', 'Fee Management', 'finance.html'],
        ['🚌', 'Transport', 'transport.html'],
      ],
    },
    {
      label: 'Reports',
      links: [
        ['📊', 'Results', 'result.html'],
        ['📋', 'Reports', 'reports.html'],
        ['📨', 'Permission Letter', 'permission-letter.html'],
        ['⬆️', 'Promote Students', 'promoted-to.html'],
      ],
    },
    {
      label: 'Settings',
      links: [
        ['⚙️', 'School Setup', 'school-setup.html'],
        ['💾', 'Backup & Restore', 'backup-data.html'],
      ],
    },
  ];

  // Document title and top-bar name placeholder of each page.
  const PAGES = {
    'index.html': ['Dashboard — Sorvint School Management', 'Loading...'],
    'school-setup.html': ['School Setup — Sorvint', 'Sorvint'],
    'academic.html': ['Academic — Sorvint', 'Sorvint School'],
    'students.html': ['Students — Sorvint School', 'Sorvint School'],
    'registration.html': ['Student Registration — Sorvint School', 'Sorvint School'],
    'marks-entry.html': ['Marks Entry — Sorvint', 'Sorvint'],
    'result.html': ['Results — Sorvint School', 'Sorvint School'],
    'promoted-to.html': ['Promote Students — Sorvint School', 'Sorvint School'],
    'finance.html': ['Finance Page — By Sorvint', 'Sorvint'],
    'transport.html': ['Transport — Sorvint School', 'Sorvint'],
    'reports.html': ['Reports — Sorvint School', 'Sorvint School'],
    'id-card.html': ['ID Cards — Sorvint', 'Sorvint'],
    'permission-letter.html': ['Permission Letter — Sorvint', 'Sorvint'],
    'backup-data.html': ['Backup & Restore — Sorvint', 'Sorvint School'],
    'not-found.html': ['Page not available — Sorvint School', 'Sorvint School'],
  };

  window.defineCommands(['suggestRollNo', 'getDashboardSummary', 'getAllClassesSorted', 'getSessionText']);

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
            showToast(err && err.message ? err.message : String(err), 'error', 5000);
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

  function currentPage() {
    const named = document.body && document.body.getAttribute('data-page');
    if (named) return named;
    const last = window.location.pathname.split('/').pop();
    return last || 'index.html';
  }

  // "Skip to the form": the sidebar's first stop for the keyboard, shown only while focused; it
  // takes the focus to the page's first field (or its content).
  function buildSkipLink() {
    const skip = el('a', 'skip-link', 'Skip to the form');
    skip.href = '#';
    skip.addEventListener('click', function (e) {
      e.preventDefault();
      const main = document.querySelector('main');
      const field = firstField(pageFocus);
      if (field) field.focus();
      else if (main) {
        main.setAttribute('tabindex', '-1');
        main.focus();
      }
    });
    return skip;
  }

  function buildSidebar(active) {
    const aside = el('aside', 'sidebar');
    aside.appendChild(buildSkipLink());
    const brand = el('div', 'sidebar-brand');
    const logo = el('img', 'sidebar-brand-logo');
    logo.src = 'logo.png';
    logo.alt = 'Sorvint Logo';
    const names = el('div', 'sidebar-brand-text');
    names.appendChild(el('div', 'sidebar-brand-name', 'Sorvint'));
    names.appendChild(el('div', 'sidebar-brand-sub', 'School Management'));
    brand.appendChild(logo);
    brand.appendChild(names);

    const nav = el('nav', 'sidebar-nav');
    NAV.forEach(function (section) {
      nav.appendChild(el('div', 'nav-section-label', section.label));
      section.links.forEach(function (link) {
        const a = el('a', 'nav-link' + (link[2] === active ? ' active' : ''));
        a.href = link[2];
        a.appendChild(el('span', 'nav-icon', link[0]));
        a.appendChild(el('span', 'nav-label', link[1]));
        nav.appendChild(a);
      });
    });

    const footer = el('div', 'sidebar-footer');
    footer.appendChild(el('span', '', 'Sorvint v2.0 · Offline'));
    aside.appendChild(brand);
    aside.appendChild(nav);
    aside.appendChild(footer);
    return aside;
  }

  function buildTopbar(placeholder) {
    const bar = el('header', 'topbar');
    const school = el('div', 'topbar-school');
    const logo = el('img', 'topbar-logo hidden');
    logo.id = 'topbarLogo';
    logo.alt = 'School Logo';
    const text = el('div', 'topbar-school-text');
    const name = el('div', 'topbar-school-name', placeholder);
    name.id = 'topbarSchoolName';
    const addr = el('div', 'topbar-school-addr', '');
    addr.id = 'topbarSchoolAddr';
    text.appendChild(name);
    text.appendChild(addr);
    school.appendChild(logo);
    school.appendChild(text);
    const right = el('div', 'topbar-right');
    right.id = 'topbarRight';
    bar.appendChild(school);
    bar.appendChild(right);
    return bar;
  }

  function framed() {
    return !!document.body && document.body.getAttribute('data-frame') !== 'none';
  }

  let frameBuilt = false;
  let pageFocus = null; // the page's own choice of its first field (startPage's options.focus)
  // Puts the sidebar and the top bar in front of the page's content, once the body exists.
  function buildFrame() {
    if (frameBuilt || !framed()) return;
    frameBuilt = true;
    const page = currentPage();
    const known = PAGES[page];
    if (known) document.title = known[0];
    const body = document.body;
    body.insertBefore(buildTopbar(known ? known[1] : 'Sorvint'), body.firstChild);
    body.insertBefore(buildSidebar(page), body.firstChild);
  }
  if (document.body) buildFrame();
  else document.addEventListener('DOMContentLoaded', buildFrame);

  // Text from records, safe to put inside a markup message.
  function escapeHtml(value) {
    return String(value === undefined || value === null ? '' : value).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }

  function injectSchoolHeader() {
    return window.loadSchoolInfo().then(function (info) {
      buildFrame();
      if (!info || !frameBuilt) return;
      if (info.logo) {
        const logo = document.getElementById('topbarLogo');
        logo.src = info.logo;
        logo.classList.remove('hidden');
      }
      document.getElementById('topbarSchoolName').textContent = info.name || 'School Name';
      document.getElementById('topbarSchoolAddr').textContent = info.address || '';
    });
  }

  // A store file found damaged at start is open for reading only: every page says so, at its top,
  // for as long as it is open.
  function showStoreDamage(info) {
    if (!info || !info.damaged || document.getElementById('storeDamage')) return;
    const banner = el('div', 'store-damage');
    banner.id = 'storeDamage';
    banner.setAttribute('role', 'alert');
    banner.appendChild(el('strong', '', 'The school records are damaged. '));
    banner.appendChild(el('span', '', info.message || ''));
    if (info.path) banner.appendChild(el('div', 'store-damage-path', 'File: ' + info.path));
    document.body.insertBefore(banner, document.body.firstChild);
    document.body.classList.add('store-damaged');
  }

  // Records that cannot be read are left out of every list; the page says so once, naming each
  // (the first few; the rest in one line), and goes on.
  const MAX_UNREADABLE_TOASTS = 3;
  function showUnreadableRecords(info) {
    const list = (info && info.unreadable) || [];
    list.slice(0, MAX_UNREADABLE_TOASTS).forEach(function (r) {
      showToast(r.message, 'warning', 10000);
    });
    if (list.length > MAX_UNREADABLE_TOASTS) {
      const more = list.length - MAX_UNREADABLE_TOASTS;
      showToast(more + ' more records cannot be read and are left out', 'warning', 10000);
    }
  }

  // The one start-up of every page: the store's state, the top bar of a framed page and the page's
  // own loading, side by side. A failed top bar leaves its placeholder and the page still loads;
  // any other failure is reported (options.onError, or an error toast led by options.failure).
  // Either way the page then says it is ready, one way for every page: document.body.dataset.ready
  // = '1' and the returned promise, also kept as window.pageReady, resolves. A page that leaves at
  // start (the dashboard on a first start) returns from load a promise that never settles, and is
  // never ready.
  function startPage(load, options) {
    options = options || {};
    pageFocus = options.focus || null;
    // Started in one go, so that they travel together: the store's state, the top bar's school and
    // the page's own first reads.
    const ready = Promise.all([
      window.dbReady.then(function (info) {
        showStoreDamage(info);
        showUnreadableRecords(info);
      }),
      framed()
        ? injectSchoolHeader().catch(function (err) {
            console.error('Top bar:', err);
          })
        : null,
      new Promise(function (resolve) {
        resolve(load());
      }),
    ])
      .catch(function (err) {
        console.error('Page start-up (' + currentPage() + '):', err);
        if (options.onError) {
          options.onError(err);
          return;
        }
        const lead = options.failure || 'The page could not be loaded';
        showToast(lead + ': ' + (err && err.message ? err.message : String(err)), 'error', 6000);
      })
      .then(function () {
        startKeyboard(pageFocus);
        document.body.dataset.ready = '1';
      });
    window.pageReady = ready;
    return ready;
  }

  // Where the keyboard starts on a page: the element the page names (options.focus of startPage, a
  // function), else one marked data-autofocus, else the first field (input, selector, text box) of
  // the page's content that can take it; none on a page without fields.
  function firstField(pick) {
    const main = document.querySelector('main') || document.body;
    const named = pick ? pick() : main.querySelector('[data-autofocus]');
    if (named && named.matches(FOCUSABLE) && focusablesIn(named.parentNode).indexOf(named) >= 0) return named;
    return (
      focusablesIn(main).filter(function (e) {
        return e.matches('input, select, textarea');
      })[0] || null
    );
  }

  // A page opens with its first field focused, unless its loading already put the focus somewhere
  // or a dialog holds it.
  function startKeyboard(pick) {
    const active = document.activeElement;
    if (heldDialogs.length || (active && active !== document.body && active !== document.documentElement))
      return;
    const field = firstField(pick);
    if (field) field.focus();
  }

  const TOAST_ICONS = { success: '✓', error: '✕', info: 'ℹ', warning: '⚠' };
  const MAX_TOASTS = 4;
  let toastStack = null;

  // What a toast or a confirmation says. Text is shown as text, a line break ("\n") starting a new
  // line; a list mixes text with { bold: text } and { note: text } (the small warning line). Markup
  // only through { html }, for fixed wording and never for values from records.
  function putMessage(node, message) {
    if (message && typeof message === 'object' && !Array.isArray(message) && 'html' in message) {
      node.innerHTML = message.html;
      return;
    }
    const pieces = Array.isArray(message) ? message : [message];
    pieces.forEach(function (piece) {
      if (piece && typeof piece === 'object') {
        if ('bold' in piece) node.appendChild(el('b', null, String(piece.bold)));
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
  function showToast(message, type, duration) {
    type = type || 'success';
    duration = duration === undefined || duration === null ? 3000 : duration;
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
    toastStack.appendChild(toast);
    // The stack grows upwards from the bottom corner: only the newest few stay, so it never climbs
    // over the page's buttons.
    const shown = toastStack.querySelectorAll('.toast:not(.leaving)');
    for (let i = 0; i < shown.length - MAX_TOASTS; i++) shown[i].remove();
    setTimeout(function () {
      toast.classList.add('leaving');
      setTimeout(function () {
        toast.remove();
      }, 250);
    }, duration);
  }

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
    onBackdropClick(overlay, dismiss);
    confirm.addEventListener('click', function () {
      close();
      onConfirm();
    });
    document.body.appendChild(overlay);
    release = holdFocus(box, dismiss, cancel);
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
  // for every chip of every page below).
  // The chosen chip carries the class "checked", kept here because the older web view has no :has();
  // it shows the markup's choice from the start. root (default the document) holds the chips; call
  // mark() again after a form reset, which moves the choice without a change event.
  function radioChips(name, root) {
    root = root || document;
    function inputs() {
      return root.querySelectorAll('input[type="radio"][name="' + name + '"]');
    }
    function mark() {
      inputs().forEach(function (r) {
        const chip = r.closest('.radio-btn');
        if (chip) chip.classList.toggle('checked', r.checked);
      });
    }
    inputs().forEach(function (r) {
      r.addEventListener('change', mark);
    });
    mark();
    return {
      value: function () {
        const chosen = root.querySelector('input[type="radio"][name="' + name + '"]:checked');
        return chosen ? chosen.value : '';
      },
      set: function (value) {
        inputs().forEach(function (r) {
          r.checked = r.value === value;
        });
        mark();
      },
      mark: mark,
    };
  }

  // The keyboard's focus ring on a chip: only when the focus came from the keyboard (:focus-visible),
  // as the web view does for its own controls.
  document.addEventListener('focusin', function (e) {
    const chip = e.target.closest && e.target.matches('input') ? e.target.closest('.radio-btn') : null;
    if (chip) chip.classList.toggle('focus-ring', e.target.matches(':focus-visible'));
  });
  document.addEventListener('focusout', function (e) {
    const chip = e.target.closest && e.target.matches('input') ? e.target.closest('.radio-btn') : null;
    if (chip) chip.classList.remove('focus-ring');
  });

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

  const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
  const MOMENT_RE =
    /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$/i;

  function pad2(n) {
    return (n < 10 ? '0' : '') + n;
  }
  function validDay(y, m, d) {
    return m >= 1 && m <= 12 && d >= 1 && d <= new Date(Date.UTC(y, m, 0)).getUTCDate();
  }
  function dayText(y, m, d) {
    return pad2(d) + ' ' + MONTHS[m - 1] + ' ' + y;
  }

  // The same rule as the engine's formatDate (both are checked against tests/cases/format_cases.json):
  // a calendar day shows itself, a moment shows its local calendar day, anything else shows as given.
  function formatDate(iso) {
    if (iso === undefined || iso === null || iso === '') return '—';
    const text = String(iso).trim();
    let m = DAY_RE.exec(text);
    if (m) {
      const y = +m[1],
        mo = +m[2],
        d = +m[3];
      return validDay(y, mo, d) ? dayText(y, mo, d) : text;
    }
    m = MOMENT_RE.exec(text);
    if (!m) return text;
    const y = +m[1],
      mo = +m[2],
      d = +m[3],
      h = +m[4],
      mi = +m[5],
      s = m[6] ? +m[6] : 0;
    if (!validDay(y, mo, d) || h > 23 || mi > 59 || s > 59) return text;
    if (!m[7]) return dayText(y, mo, d); // no zone: already local
    let offset = 0;
    if (m[7].toUpperCase() !== 'Z') {
      const z = m[7].replace(':', '');
      offset = (z[0] === '-' ? -1 : 1) * (+z.substr(1, 2) * 60 + +z.substr(3, 2));
    }
    const local = new Date(Date.UTC(y, mo - 1, d, h, mi, s) - offset * 60000);
    return dayText(local.getFullYear(), local.getMonth() + 1, local.getDate());
  }

  function toAmount(n) {
    if (n === undefined || n === null || n === '') return 0;
    const x = typeof n === 'number' ? n : Number(typeof n === 'string' ? n.trim() || '0' : n);
    return isFinite(x) ? x : 0;
  }

  // Indian grouping: the last three digits, then groups of two (12,34,567).
  function groupIndian(digits) {
    if (digits.length <= 3) return digits;
    const last = digits.slice(-3);
    let rest = digits.slice(0, -3);
    const parts = [];
    while (rest.length > 2) {
      parts.unshift(rest.slice(-2));
      rest = rest.slice(0, -2);
    }
    if (rest) parts.unshift(rest);
    return parts.join(',') + ',' + last;
  }

  // The same rule as the engine's formatRupee (checked against tests/cases/format_cases.json).
  function formatRupee(n) {
    const x = toAmount(n);
    let fixed = Math.abs(x).toFixed(3);
    fixed = fixed.replace(/\.?0+$/, '');
    if (fixed === '') fixed = '0';
    const dot = fixed.indexOf('.');
    const whole = dot < 0 ? fixed : fixed.slice(0, dot);
    const frac = dot < 0 ? '' : fixed.slice(dot);
    const negative = x < 0 && fixed !== '0';
    return '₹' + (negative ? '-' : '') + groupIndian(whole) + frac;
  }

  // Today's local calendar day as year-month-day: the engine's date rules take it as an argument.
  function todayLocalDate() {
    const now = new Date();
    return now.getFullYear() + '-' + pad2(now.getMonth() + 1) + '-' + pad2(now.getDate());
  }
  // The local zone's distance from UTC in minutes (India: 330).
  function utcOffsetMinutes() {
    return -new Date().getTimezoneOffset();
  }

  // The classes come in the engine's one order of names; the page never sorts them.
  function populateClassSelect(selectEl, placeholder) {
    placeholder = placeholder || 'Select Class';
    return window.getAllClassesSorted().then(function (classes) {
      selectEl.textContent = '';
      const first = document.createElement('option');
      first.value = '';
      first.textContent = '— ' + placeholder + ' —';
      selectEl.appendChild(first);
      (classes || []).forEach(function (c) {
        const o = document.createElement('option');
        o.value = c.id;
        o.textContent = c.name;
        selectEl.appendChild(o);
      });
    });
  }

  // Resolves to the due date of instalment 0..3 of the current academic year at local midnight,
  // or null for any other index.
  function getInstDueDate(instIdx) {
    return window.invoke('getInstDueDate', [instIdx, todayLocalDate()]).then(function (day) {
      if (!day) return null;
      const p = day.split('-');
      return new Date(+p[0], +p[1] - 1, +p[2]);
    });
  }

  // Resolves to the session text of today's academic year moved on by yearsAhead ("2026-27" for 1
  // in July 2025 and in February 2026 alike; 0 for the current session).
  function sessionPreset(yearsAhead) {
    return window.getSessionText(todayLocalDate(), yearsAhead || 0);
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

  window.makeElement = el;
  window.emptyState = emptyState;
  window.saveGuard = saveGuard;
  window.downloadBlob = downloadBlob;
  window.escapeHtml = escapeHtml;
  window.startPage = startPage;
  window.injectSchoolHeader = injectSchoolHeader;
  window.radioChips = radioChips;
  window.pageDialog = pageDialog;
  window.watchUnsaved = watchUnsaved;
  window.guardUnsaved = guardUnsaved;
  window.askToLeave = askToLeave;
  window.leavePage = leavePage;
  window.showToast = showToast;
  window.showConfirm = showConfirm;
  window.formatDate = formatDate;
  window.formatRupee = formatRupee;
  window.todayLocalDate = todayLocalDate;
  window.utcOffsetMinutes = utcOffsetMinutes;
  window.populateClassSelect = populateClassSelect;
  window.getInstDueDate = getInstDueDate;
  window.sessionPreset = sessionPreset;
  window.onKey = onKey;
})();
