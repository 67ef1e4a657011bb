// The formatting rules pages share: dates and rupee amounts as the engine writes them (both are
// checked against tests/cases/format_cases.json, beside the engine's own), and today's local day and
// zone, which the engine's date rules take as arguments.
// Exports formatDate(iso), formatRupee(n) (both synchronous, for drawing tables), todayLocalDate()
// ("2025-08-16") and utcOffsetMinutes() (India: 330).
(function () {
  'use strict';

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

  window.formatDate = formatDate;
  window.formatRupee = formatRupee;
  window.todayLocalDate = todayLocalDate;
  window.utcOffsetMinutes = utcOffsetMinutes;
})();
