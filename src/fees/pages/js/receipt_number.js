// The receipt number a collection dialog shows is a suggestion: the engine numbers the collection
// when it writes it. When another collection took the suggested number meanwhile, the clerk is told
// which number the receipt carries.
(function () {
  'use strict';

  function noteReceiptNumber(shown, stored) {
    if (!stored || stored === shown) return;
    showToast(
      'Receipt No. ' + shown + ' was taken by another collection; this receipt is ' + stored,
      'info',
      6000,
    );
  }

  window.noteReceiptNumber = noteReceiptNumber;
})();
