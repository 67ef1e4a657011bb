// Two habits of a long form, shared by the pages that have one.
//
// fieldProblems(form, boxOf): marks the fields the engine refused (err.fields of a refused save,
// [{field, message}]). Each field is outlined, its message stands beside it, and the first one is
// scrolled into view and takes the focus. A mark goes when its field is changed. boxOf(name) may
// name, for a field that is not one control (a group of option chips, a photo zone), the element
// to outline and the one to focus: {box, focus}; by default both are the control with that id.
//   const problems = fieldProblems(form, boxOf);
//   problems.show(err.fields)   -> true when a field was marked
//   problems.clear()
//
// enterMovesOn(form): Enter in a one-line field or a selector goes to the next field, as a clerk
// used to paper forms expects, instead of sending the form; in the last field it goes to the
// form's first submit button. Text areas keep Enter for their line breaks.
(function () {
  'use strict';

  function rendered(e) {
    return !e.disabled && e.getClientRects().length > 0;
  }

  function fieldProblems(form, boxOf) {
    const marked = [];

    function target(name) {
      const own = boxOf ? boxOf(name) : null;
      if (own) return own;
      const c = form.querySelector('#' + CSS.escape(name));
      return c ? { box: c, focus: c } : null;
    }

    function unmark(m) {
      m.box.classList.remove('field-invalid');
      m.focus.removeAttribute('aria-invalid');
      m.focus.removeAttribute('aria-describedby');
      if (typeof m.focus.setCustomValidity === 'function') m.focus.setCustomValidity('');
      m.note.remove();
      m.box.removeEventListener('input', m.onChange);
      m.box.removeEventListener('change', m.onChange);
    }

    function clear() {
      marked.splice(0).forEach(unmark);
    }

    function show(problems) {
      clear();
      (problems || []).forEach(function (p) {
        const t = target(String(p.field));
        if (!t) return;
        const note = document.createElement('div');
        note.className = 'field-error';
        note.id = 'error-' + p.field;
        note.textContent = String(p.message);
        t.box.insertAdjacentElement('afterend', note);
        t.box.classList.add('field-invalid');
        t.focus.setAttribute('aria-invalid', 'true');
        t.focus.setAttribute('aria-describedby', note.id);
        // The form's own validity carries the message too, for assistive tools.
        if (typeof t.focus.setCustomValidity === 'function') t.focus.setCustomValidity(String(p.message));
        const m = { box: t.box, focus: t.focus, note: note };
        m.onChange = function () {
          const i = marked.indexOf(m);
          if (i >= 0) marked.splice(i, 1);
          unmark(m);
        };
        t.box.addEventListener('input', m.onChange);
        t.box.addEventListener('change', m.onChange);
        marked.push(m);
      });
      if (!marked.length) return false;
      // The first in the order of the page, whatever order they came in.
      const first = marked.slice().sort(function (a, b) {
        return a.box.compareDocumentPosition(b.box) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
      })[0];
      first.box.scrollIntoView({ block: 'center' });
      first.focus.focus({ preventScroll: true });
      return true;
    }

    return { show: show, clear: clear };
  }

  const MOVES_ON = ['text', 'tel', 'email', 'number', 'date', 'search', 'radio', 'url'];

  function enterMovesOn(form) {
    form.addEventListener('keydown', function (e) {
      if (e.key !== 'Enter' || e.ctrlKey || e.metaKey || e.altKey || e.shiftKey || e.isComposing) return;
      const from = e.target;
      const field =
        from.tagName === 'SELECT' || (from.tagName === 'INPUT' && MOVES_ON.indexOf(from.type) >= 0);
      if (!field) return;
      e.preventDefault();
      const fields = Array.prototype.filter.call(
        form.querySelectorAll('input, select, textarea'),
        function (c) {
          if (c.type === 'hidden' || c.type === 'file' || !rendered(c)) return false;
          // One stop per group of option chips: the chosen one, else the first.
          if (c.type === 'radio') {
            const group = form.querySelectorAll('input[type="radio"][name="' + CSS.escape(c.name) + '"]');
            const chosen = Array.prototype.find.call(group, function (r) {
              return r.checked;
            });
            return c === (chosen || group[0]);
          }
          return true;
        },
      );
      let at = fields.indexOf(from);
      if (at < 0 && from.type === 'radio')
        at = fields.findIndex(function (c) {
          return c.type === 'radio' && c.name === from.name;
        });
      const next = fields[at + 1] || form.querySelector('button[type="submit"]');
      if (next) next.focus();
    });
  }

  window.fieldProblems = fieldProblems;
  window.enterMovesOn = enterMovesOn;
})();
