// Reads from the engine that several pages share: populateClassSelect(select, placeholder) fills a
// class selector in the engine's order of names; getInstDueDate(idx) and sessionPreset(yearsAhead)
// answer from the engine's calendar rules for today; suggestRollNo(classId) is the engine's own
// command.
(function () {
  'use strict';

  window.defineCommands(['suggestRollNo', 'getAllClassesSorted', 'getSessionText']);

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

  window.populateClassSelect = populateClassSelect;
  window.getInstDueDate = getInstDueDate;
  window.sessionPreset = sessionPreset;
})();
