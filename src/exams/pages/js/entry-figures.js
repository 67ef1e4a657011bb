// The figures the marks grid shows while marks are typed, computed exactly from the typed text: a
// number field's text as an exact decimal, whether it lies above its maximum, and the class average
// to one decimal. The engine reads the same text when the grid is saved (decimalOfText,
// readNumberCell) and has the same average (classAverageText); both sides are checked against
// tests/cases/entry_figures.json, so what the grid outlines while typing and what a save refuses
// cannot drift apart.
(function () {
  'use strict';

  // The text of a number field as an exact decimal {n: BigInt, scale}, or null.
  function exactOf(text) {
    const m = /^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d{1,3}))?\s*$/.exec(String(text));
    if (!m || (m[2] === '' && (m[3] === undefined || m[3] === ''))) return null;
    let digits = m[2] + (m[3] || '');
    let scale = (m[3] || '').length - (m[4] ? Number(m[4]) : 0);
    if (scale < 0) {
      digits += '0'.repeat(-scale);
      scale = 0;
    }
    const n = BigInt(digits || '0');
    return { n: m[1] === '-' ? -n : n, scale: scale };
  }

  // The mean of exact decimals with one decimal place, halves away from zero, or '—' for none.
  function meanText(values) {
    if (!values.length) return '—';
    let scale = 0;
    values.forEach(function (v) {
      if (v.scale > scale) scale = v.scale;
    });
    let sum = BigInt(0);
    values.forEach(function (v) {
      sum += v.n * BigInt(10) ** BigInt(scale - v.scale);
    });
    const negative = sum < BigInt(0);
    const num = (negative ? -sum : sum) * BigInt(10);
    const den = BigInt(values.length) * BigInt(10) ** BigInt(scale);
    const tenths = (BigInt(2) * num + den) / (BigInt(2) * den);
    return (negative && tenths > BigInt(0) ? '-' : '') + tenths / BigInt(10) + '.' + (tenths % BigInt(10));
  }

  // The class average of the typed marks (texts; an empty one or one that is no number is left out).
  function classAverage(typed) {
    const values = [];
    typed.forEach(function (text) {
      const v = text === '' ? null : exactOf(text);
      if (v) values.push(v);
    });
    return meanText(values);
  }

  // Whether the typed text is a number above the maximum (both texts).
  function overMax(text, max) {
    const v = exactOf(text);
    const m = exactOf(max);
    if (!v || !m) return false;
    const scale = Math.max(v.scale, m.scale);
    return v.n * BigInt(10) ** BigInt(scale - v.scale) > m.n * BigInt(10) ** BigInt(scale - m.scale);
  }

  // A stored value a number field can show: a number, or text that reads as one.
  function showableNumber(v) {
    return typeof v === 'number' || (typeof v === 'string' && exactOf(v) !== null);
  }

  function storedEmpty(v) {
    return v === undefined || v === null || v === '';
  }

  window.EntryFigures = {
    exactOf: exactOf,
    classAverage: classAverage,
    overMax: overMax,
    showableNumber: showableNumber,
    storedEmpty: storedEmpty,
  };
})();
