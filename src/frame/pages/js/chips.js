// Option chips: radioChips(name, root) keeps a group of radio buttons drawn as chips in step with
// its choice, and every chip of every page shows the keyboard's focus ring.
(function () {
  'use strict';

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

  window.radioChips = radioChips;
})();
