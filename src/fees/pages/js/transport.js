// Transport Management: routes, the students assigned to them with a monthly fee, and the monthly
// collection with its receipts. Each tab is a script of its own (transport-routes.js,
// transport-assignments.js, transport-collection.js); this one fills the lists they share, loads
// the three at once and starts the page.
(function () {
  'use strict';

  const MONTHS = [
    'January',
    'February',
    'March',
    'April',
    'May',
    'June',
    'July',
    'August',
    'September',
    'October',
    'November',
    'December',
  ];

  const kit = window.feePages;
  const option = kit.option;
  function $(id) {
    return document.getElementById(id);
  }

  // The route lists need the routes; the three tables are asked for at the same time. Reloads run
  // one after another, so the last one asked for is the one drawn last.
  let reloading = Promise.resolve();
  function reloadAll() {
    const next = reloading.then(function () {
      return Promise.all([
        loadRoutes().then(populateDropdowns),
        renderStudentTransportTable(),
        renderCollectionTable(),
      ]);
    });
    reloading = next.catch(function () {});
    return next;
  }

  function fillRouteList(select, first) {
    const before = select.value;
    select.replaceChildren(option('', first));
    routeList().forEach(function (r) {
      select.appendChild(option(r.id, r.label));
    });
    select.value = before;
    if (select.value !== before) select.value = '';
  }

  function populateDropdowns() {
    fillRouteList($('assignRoute'), '— Select Route —');
    fillRouteList($('assignRouteFilter'), 'All Routes');
    fillRouteList($('colRoute'), 'All Routes');
    const cls = $('assignClass');
    const before = cls.value;
    return populateClassSelect(cls, 'Select Class').then(function () {
      cls.value = before;
      if (cls.value !== before) cls.value = '';
      return onClassChange();
    });
  }

  function loadTransportPage() {
    const now = kit.currentMonthYear();
    [$('colMonth'), $('assignJoinMonth')].forEach(function (select) {
      MONTHS.forEach(function (name, i) {
        select.appendChild(option(i, name));
      });
      select.value = String(now.month);
    });
    $('colYear').value = String(now.year);
    $('assignJoinYear').value = String(now.year);
    return reloadAll();
  }

  kit.wireTabs();

  window.switchTab = kit.switchTab;
  window.reloadAll = reloadAll;
  window.populateDropdowns = populateDropdowns;

  startPage(loadTransportPage, { failure: 'Could not load the transport page' });
})();
