// The page frame and the start-up of every page.
//
// How a page uses the frame
// -------------------------
// In <head>, in this order:
//     <link rel="stylesheet" href="shared.css" />
//     <script src="js/door.js"></script>
//     <script src="js/store.js"></script>
//     <script src="js/format.js"></script>
//     <script src="js/page-tools.js"></script>
//     <script src="js/dialogs.js"></script>
//     <script src="js/messages.js"></script>
//     <script src="js/chips.js"></script>
//     <script src="js/unsaved.js"></script>
//     <script src="js/shared-reads.js"></script>
//     <script src="js/frame.js"></script>
//     <script src="js/copy-banner.js"></script>
//     (then any libraries the page needs, e.g. vendor/jspdf.umd.min.js)
// Each of these files holds one job, says in its first lines what it offers, and as it loads needs
// only the files above it:
//     format.js        the formatting rules: formatDate(iso), formatRupee(n), todayLocalDate(),
//                      utcOffsetMinutes()
//     page-tools.js    makeElement, emptyState, saveGuard, onKey, downloadBlob, showTab, errorMessage
//     dialogs.js       pageDialog(overlay, onClose) and the keyboard held inside an open dialog
//     messages.js      showToast(message, type, ms) and showConfirm(message, onConfirm, action)
//     chips.js         radioChips(name, root)
//     unsaved.js       watchUnsaved(form), guardUnsaved(changed, question), askToLeave(message),
//                      leavePage(href)
//     shared-reads.js  populateClassSelect, getInstDueDate, sessionPreset, suggestRollNo
//     frame.js         the sidebar and top bar, startPage(load, options), injectSchoolHeader()
//     copy-banner.js   the banner of a copy of the school looked at read-only (storeInfo.copy)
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
// saves, deletes and PDFs that must run one at a time, downloadBlob(blob, fileName), onKey(key, fn),
// showToast(msg, type, ms), showConfirm(msg, fn, action), formatDate(iso),
// formatRupee(n) (both synchronous, for drawing tables), populateClassSelect(sel, placeholder)
// (classes in the engine's order of names), suggestRollNo(classId), getInstDueDate(idx) and
// sessionPreset(yearsAhead) (promises; the session text comes from the engine's one rule), and for
// engine commands that take the local day or zone: todayLocalDate() ("2025-08-16") and
// utcOffsetMinutes() (India: 330).
// Toasts and confirmations take text (see putMessage in messages.js): values from records need no
// escaping.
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

  const el = window.makeElement;
  const dialogFocus = window.dialogFocus;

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

  // The day's snapshot of the records, its rotation and its copy to the second folder run in the
  // engine's background at the first page start of each day (the engine does nothing when the
  // day's work is done); the page does not wait for them. It travels with the page's first reads.
  function startDailySnapshot() {
    window.invoke('takeDailySnapshot', [window.todayLocalDate()]).catch(function (err) {
      console.error('Daily snapshot:', err);
      showToast('The daily snapshot could not be started: ' + errorMessage(err), 'warning', 8000);
    });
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
        if (window.showCopyBanner) window.showCopyBanner(info);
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
        showToast(lead + ': ' + errorMessage(err), 'error', 6000);
      })
      .then(function () {
        startKeyboard(pageFocus);
        document.body.dataset.ready = '1';
      });
    startDailySnapshot();
    window.pageReady = ready;
    return ready;
  }

  // Where the keyboard starts on a page: the element the page names (options.focus of startPage, a
  // function), else one marked data-autofocus, else the first field (input, selector, text box) of
  // the page's content that can take it; none on a page without fields.
  function firstField(pick) {
    const main = document.querySelector('main') || document.body;
    const named = pick ? pick() : main.querySelector('[data-autofocus]');
    if (named && dialogFocus.canFocus(named)) return named;
    return (
      dialogFocus.focusablesIn(main).filter(function (e) {
        return e.matches('input, select, textarea');
      })[0] || null
    );
  }

  // A page opens with its first field focused, unless its loading already put the focus somewhere
  // or a dialog holds it.
  function startKeyboard(pick) {
    const active = document.activeElement;
    if (dialogFocus.holding() || (active && active !== document.body && active !== document.documentElement))
      return;
    const field = firstField(pick);
    if (field) field.focus();
  }

  window.startPage = startPage;
  window.injectSchoolHeader = injectSchoolHeader;
})();
