// Promote Students: moves ticked students of one class into another and keeps the history. The
// engine promotes in one transaction as a job that says how far it has come, keeps what it changed
// for an undo of the last promotion, and presets the session; this script draws and asks (the
// history tab is promotion-history.js).
(function () {
  'use strict';

  defineCommands(['getPromotionClass', 'promoteStudents', 'promotionStatus']);

  const el = window.makeElement;
  const emptyState = window.emptyState;
  function $(id) {
    return document.getElementById(id);
  }

  // The list on view stands for the class it was loaded from, never for what the selector shows
  // since: {classId, name, targetName, students}. Null while nothing is loaded.
  let loaded = null;
  let loadSeq = 0;
  // The promotion awaiting confirmation: {fromId, toId, ids, session, fromName, toName}.
  let pending = null;
  // One promotion or undo at a time.
  const guard = saveGuard();

  const confirmDialog = pageDialog($('confirmOverlay'));
  const renderHistory = window.setUpPromotionHistory(guard, function () {
    if (loaded) loadFromStudents();
  });

  // ---------- Tabs ----------

  function switchTab(name) {
    showTab(name);
    if (name === 'history') renderHistory();
  }

  // ---------- Loading the source class ----------

  function selectedName(select) {
    const o = select.options[select.selectedIndex];
    return o && o.value ? o.textContent : '—';
  }

  function showArea(icon, title, text) {
    const area = $('promoteArea');
    area.textContent = '';
    area.appendChild(emptyState(icon, title, text, 'card'));
  }

  function loadFromStudents() {
    const from = $('fromClass').value;
    if (!from) {
      showToast('Select from class', 'error');
      return Promise.resolve();
    }
    const to = $('toClass').value;
    if (to && to === from) {
      showToast('From and To class cannot be the same', 'error');
      return Promise.resolve();
    }
    const seq = ++loadSeq;
    const targetName = selectedName($('toClass'));
    loaded = null;
    return window.getPromotionClass(Number(from)).then(
      function (answer) {
        if (seq !== loadSeq) return;
        loaded = {
          classId: Number(from),
          name: answer.class ? answer.class.name : '—',
          targetName: targetName,
          students: answer.students,
        };
        drawLoaded();
      },
      function (err) {
        if (seq !== loadSeq) return;
        console.error('Load students:', err);
        showArea('⚠️', 'The students could not be loaded', errorMessage(err));
        showToast('The students could not be loaded: ' + errorMessage(err), 'error', 5000);
      },
    );
  }

  function studentRow(s) {
    const row = el('label', 'promo-row');
    const box = el('input');
    box.type = 'checkbox';
    box.className = 'promo-tick';
    box.dataset.id = s.id;
    row.appendChild(box);
    if (s.photo) {
      const img = el('img', 'promo-photo');
      img.src = s.photo;
      img.alt = '';
      row.appendChild(img);
    } else {
      row.appendChild(el('span', 'promo-photo', '👤'));
    }
    const who = el('div', 'promo-student');
    who.appendChild(el('strong', '', s.name));
    who.appendChild(
      el('small', '', 'Roll: ' + (s.rollNo || '—') + (s.section ? ' · Sec: ' + s.section : '')),
    );
    row.appendChild(who);
    return row;
  }

  function drawLoaded() {
    const area = $('promoteArea');
    if (!loaded.students.length) {
      showArea('👨‍🎓', loaded.name + ' - There is no student in this class');
      return;
    }
    area.textContent = '';
    const grid = el('div', 'promo-grid');

    const from = el('div', 'card promo-card promo-from');
    const fromHead = el('div', 'promo-card-head');
    fromHead.appendChild(el('span', 'promo-card-name', '📤 FROM: ' + loaded.name));
    fromHead.appendChild(el('span', 'promo-card-count', loaded.students.length + ' students'));
    from.appendChild(fromHead);
    const bar = el('div', 'promo-select-bar');
    const all = el('label');
    const allBox = el('input');
    allBox.type = 'checkbox';
    allBox.id = 'selectAll';
    all.appendChild(allBox);
    all.appendChild(document.createTextNode('Select All'));
    bar.appendChild(all);
    bar.appendChild(el('span', 'promo-selected', '0 selected'));
    from.appendChild(bar);
    const list = el('div', 'promo-list');
    loaded.students.forEach(function (s) {
      list.appendChild(studentRow(s));
    });
    from.appendChild(list);

    const to = el('div', 'card promo-card promo-to');
    const toHead = el('div', 'promo-card-head');
    toHead.appendChild(el('span', 'promo-card-name', '📥 TO: ' + loaded.targetName));
    toHead.appendChild(el('span', 'promo-card-count promo-move-count', '0 students will move'));
    to.appendChild(toHead);
    const body = el('div', 'promo-to-body');
    body.appendChild(el('div', 'promo-to-icon', '✅'));
    const line = el('div', '', 'Selected students will be transferred to ');
    line.appendChild(el('b', '', loaded.targetName));
    line.appendChild(document.createTextNode(' class'));
    body.appendChild(line);
    body.appendChild(el('div', 'promo-to-note', 'Marks will be reset · Details will remain the same'));
    to.appendChild(body);

    grid.appendChild(from);
    grid.appendChild(el('div', 'promo-arrow', '→'));
    grid.appendChild(to);
    area.appendChild(grid);

    const actions = el('div', 'promo-actions');
    const none = el('button', 'btn btn-outline', 'Deselect All');
    none.type = 'button';
    none.id = 'deselectAllBtn';
    const go = el('button', 'btn btn-primary', '⬆️ Promote Selected Students');
    go.type = 'button';
    go.id = 'promoteBtn';
    actions.appendChild(none);
    actions.appendChild(go);
    area.appendChild(actions);

    allBox.addEventListener('change', function () {
      toggleAll(allBox.checked);
    });
    list.addEventListener('change', updateCount);
    none.addEventListener('click', function () {
      toggleAll(false);
    });
    go.addEventListener('click', initiatePromotion);
    updateCount();
  }

  // ---------- Ticking ----------

  function ticks() {
    return Array.prototype.slice.call(document.querySelectorAll('#promoteArea .promo-tick'));
  }

  function toggleAll(val) {
    ticks().forEach(function (b) {
      b.checked = val;
    });
    updateCount();
  }

  function updateCount() {
    const boxes = ticks();
    const n = boxes.filter(function (b) {
      return b.checked;
    }).length;
    const selected = document.querySelector('#promoteArea .promo-selected');
    if (selected) selected.textContent = n + ' selected';
    const move = document.querySelector('#promoteArea .promo-move-count');
    if (move) move.textContent = n + ' students will move';
    const all = $('selectAll');
    if (all) all.checked = boxes.length > 0 && n === boxes.length;
  }

  // ---------- Promoting ----------

  function initiatePromotion() {
    if (guard.isBusy() || !loaded) return;
    const to = $('toClass').value;
    if (!to) {
      showToast('Select the class', 'error');
      return;
    }
    const ids = ticks()
      .filter(function (b) {
        return b.checked;
      })
      .map(function (b) {
        return Number(b.dataset.id);
      });
    if (!ids.length) {
      showToast('No student is selected', 'error');
      return;
    }
    // Starting it would delete their marks and leave them where they are.
    if (Number(to) === loaded.classId) {
      showToast('From and To class cannot be the same', 'error');
      return;
    }
    const fromId = loaded.classId;
    const session = $('newSession').value;
    window.getAllClasses().then(
      function (classes) {
        function nameOf(id) {
          for (let i = 0; i < classes.length; i++) if (classes[i].id === id) return String(classes[i].name);
          return '?';
        }
        pending = {
          fromId: fromId,
          toId: Number(to),
          ids: ids,
          session: session,
          fromName: nameOf(fromId),
          toName: nameOf(Number(to)),
        };
        $('confirmTitle').textContent = 'Promote ' + ids.length + ' Students';
        $('confirmText').textContent =
          'Do you want to promote ' +
          ids.length +
          ' students from "' +
          pending.fromName +
          '" class to "' +
          pending.toName +
          '" class? Session: ' +
          (session || '—');
        confirmDialog.open();
      },
      function (err) {
        showToast('The classes could not be read: ' + errorMessage(err), 'error', 5000);
      },
    );
  }

  function closeConfirm() {
    confirmDialog.close();
  }

  function showProgress(done, total, name) {
    $('progressMsg').textContent = name ? 'Promoting: ' + name : done ? 'Done' : 'Processing...';
    // The student being promoted is the (done + 1)th.
    const i = name ? Math.min(done + 1, total) : done;
    $('progressBar').style.width = (total ? Math.round((i / total) * 100) : 0) + '%';
    $('progressCount').textContent = i + ' / ' + total;
  }

  function showStatus(status) {
    if (status.state === 'running') showProgress(status.done, status.total, status.name);
    else if (status.state === 'done') showProgress(status.total, status.total, '');
  }

  // After an undo from the toast the class is read again and the history shows what is left.
  function afterToastUndo() {
    return loadFromStudents().then(function () {
      renderHistory();
    });
  }

  function promoted(p, result) {
    // Not waited for: its "↩ Undo" runs through the same guard.
    undoToast('✅ ' + result.promoted + ' students were promoted to ' + result.toClass + ' class!', result, {
      guard: guard,
      reload: afterToastUndo,
      duration: 5000,
    });
    if (result.skipped) {
      showToast(
        result.skipped +
          ' selected students were no longer in ' +
          result.fromClass +
          ' and stayed where they are',
        'warning',
        6000,
      );
    }
    $('fromClass').value = String(p.fromId);
    return loadFromStudents().then(function () {
      switchTab('history');
    });
  }

  function executePromotion() {
    if (guard.isBusy() || !pending) return;
    const p = pending;
    pending = null;
    closeConfirm();
    let result = null;
    return guard
      .run(null, null, function () {
        showProgress(0, p.ids.length, '');
        $('progressOverlay').classList.remove('hidden');
        return window
          .promoteStudents(p.fromId, p.toId, p.ids, p.session)
          .then(function (started) {
            return followJob('promotionStatus', started.jobId, showStatus);
          })
          .then(
            function (r) {
              $('progressOverlay').classList.add('hidden');
              result = r;
            },
            function (err) {
              $('progressOverlay').classList.add('hidden');
              console.error('Promotion:', err);
              showToast('The promotion failed and nothing was changed: ' + errorMessage(err), 'error', 6000);
            },
          );
      })
      .then(function () {
        if (result) return promoted(p, result);
      });
  }

  // ---------- Opening ----------

  function loadPage() {
    document.querySelectorAll('.tab-btn').forEach(function (b) {
      b.addEventListener('click', function () {
        switchTab(b.dataset.tab);
      });
    });
    $('fromClass').addEventListener('change', loadFromStudents);
    $('loadBtn').addEventListener('click', loadFromStudents);
    $('promoteNowBtn').addEventListener('click', executePromotion);
    return window
      .migratePromotionHistoryFromLocalStorage()
      .then(function () {
        return Promise.all([
          populateClassSelect($('fromClass'), 'Select Class'),
          populateClassSelect($('toClass'), 'Select Class'),
          sessionPreset(1).then(function (text) {
            $('newSession').value = text;
          }),
        ]);
      })
      .then(renderHistory);
  }

  startPage(loadPage, { failure: 'The promotion page could not be loaded' });
})();
