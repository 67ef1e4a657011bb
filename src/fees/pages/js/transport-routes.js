// Transport, the Routes tab: the route form and the list of routes with their students. The
// engine checks and writes each route and counts its students; this script draws what it answers.
(function () {
  'use strict';

  defineCommands(['getTransportRoutes', 'saveRoute']);

  // The engine's saveRoute: the page's own function of that name (exported at the end) reads the
  // form first, then calls it.
  const engine = { saveRoute: window.saveRoute };

  const el = window.makeElement;
  const emptyState = window.emptyState;
  const kit = window.feePages;
  const button = kit.button;
  function $(id) {
    return document.getElementById(id);
  }

  let allRoutes = [];
  // One save of the form at a time, whichever button or key started it; one delete at a time.
  const routeGuard = saveGuard();
  const deleteGuard = saveGuard();

  // The routes as the engine lists them, for the list here and the route choices of the other tabs.
  function loadRoutes() {
    return getTransportRoutes().then(function (routes) {
      allRoutes = routes;
      renderRoutes();
    });
  }

  function routeList() {
    return allRoutes;
  }

  function findRoute(id) {
    return allRoutes.find(function (x) {
      return x.id === id;
    });
  }

  function renderRoutes() {
    $('routeCount').textContent = allRoutes.length + ' routes';
    const list = $('routeList');
    list.replaceChildren();
    if (!allRoutes.length) {
      list.appendChild(emptyState('🚌', 'No Route Found!', 'Add Your First Route from Left Side Form.'));
      return;
    }
    allRoutes.forEach(function (r) {
      const line = el('div', 'route-line');
      line.dataset.id = r.id;
      line.appendChild(el('div', 'route-badge', '🛣️'));
      const what = el('div', 'route-what');
      what.appendChild(el('b', 'route-name', r.name));
      if (r.detail) what.appendChild(el('div', 'route-detail', r.detail));
      line.appendChild(what);
      const count = el('div', 'route-count');
      count.appendChild(el('div', 'route-count-n', String(r.students)));
      count.appendChild(el('div', 'route-count-label', 'Students'));
      line.appendChild(count);
      const actions = el('div', 'route-actions');
      actions.appendChild(
        button('btn btn-outline btn-sm', '✏️ Edit', function () {
          editRoute(r.id);
        }),
      );
      actions.appendChild(
        button('btn btn-danger btn-sm', '🗑', function () {
          deleteRoute(r.id);
        }),
      );
      line.appendChild(actions);
      list.appendChild(line);
    });
  }

  function saveRouteForm() {
    return routeGuard.run($('saveRouteBtn'), null, function () {
      const data = {
        name: $('routeName').value,
        fromTo: $('routeFromTo').value,
        dist: $('routeDist').value,
        driver: $('routeDriver').value,
        vehicle: $('routeVehicle').value,
        contact: $('routeContact').value,
      };
      if ($('routeEditId').value) data.id = Number($('routeEditId').value);
      return engine
        .saveRoute(data)
        .then(function () {
          showToast('Route saved!');
          // A new route next: the form is cleared and the cursor waits in its first field, so the
          // next typing never lands in the route just saved.
          resetRouteForm();
          $('routeName').focus();
          // The lists reload outside the guard: the next route, typed meanwhile, saves at once.
          reloadAll().catch(function (err) {
            kit.showError(err, 'Routes');
          });
        })
        .catch(function (err) {
          kit.showError(err, 'Route');
        });
    });
  }

  function editRoute(id) {
    const r = findRoute(id);
    if (!r) return;
    $('routeEditId').value = String(r.id);
    $('routeName').value = r.name;
    $('routeFromTo').value = r.fromTo;
    $('routeDist').value = r.dist;
    $('routeDriver').value = r.driver;
    $('routeVehicle').value = r.vehicle;
    $('routeContact').value = r.contact;
    $('routeFormTitle').textContent = '✏️ Editing route: ' + r.name;
    $('saveRouteBtn').textContent = '💾 Update Route';
    kit.switchTab('routes');
    $('routeName').focus();
  }

  function resetRouteForm() {
    [
      'routeEditId',
      'routeName',
      'routeFromTo',
      'routeDist',
      'routeDriver',
      'routeVehicle',
      'routeContact',
    ].forEach(function (id) {
      $(id).value = '';
    });
    $('routeFormTitle').textContent = '🛣️ Add / Edit Route';
    $('saveRouteBtn').textContent = '💾 Save Route';
  }

  function deleteRoute(id) {
    const r = findRoute(id);
    const count = r ? r.students : 0;
    showConfirm(
      count > 0
        ? 'There are ' +
            count +
            ' students assigned to this route. Deleting will remove their route. Continue?'
        : 'Do you want to delete this route?',
      function () {
        deleteGuard.run(null, null, function () {
          return deleteTransportRoute(id)
            .then(function () {
              showToast('Route deleted');
              if ($('routeEditId').value === String(id)) resetRouteForm();
              return reloadAll();
            })
            .catch(function (err) {
              kit.showError(err, 'Delete route');
            });
        });
      },
    );
  }

  $('routeForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveRouteForm();
  });
  $('clearRouteBtn').addEventListener('click', resetRouteForm);

  window.loadRoutes = loadRoutes;
  window.routeList = routeList;
  window.renderRoutes = renderRoutes;
  window.editRoute = editRoute;
  window.resetRouteForm = resetRouteForm;
  window.deleteRoute = deleteRoute;
  // saveRoute is the page's name for this in the described design.
  window.saveRoute = saveRouteForm;
})();
