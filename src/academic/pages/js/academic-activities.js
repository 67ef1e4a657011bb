// The other-activities panel of the academic master: a class's activity subjects, graded or marked,
// in their display order. The order the page suggests follows the class finally chosen, and the
// maximum is asked only for marks.
(function () {
  'use strict';

  function $(id) {
    return document.getElementById(id);
  }

  const el = window.makeElement;

  // page: { guard: the page's saveGuard, classes: the class panel, switchTab(name) }. Returns
  // { panel, onClassChange(), toggleMax() }.
  function academicActivities(page) {
    const oaType = radioChips('oaType');

    // The display order this page suggested, while the clerk has not typed one: a class chosen by
    // typing its name passes through other classes on the way ("Class 1" before "Class 12"), and the
    // suggestion follows the class finally chosen instead of staying with the first one passed.
    let suggestedOrder = null;

    function onOAClassChange() {
      const classId = Number($('oaClass').value);
      const order = $('oaOrder');
      if (order.value !== '' && order.value !== suggestedOrder) return;
      if (!classId) {
        if (suggestedOrder !== null) order.value = '';
        suggestedOrder = null;
        return;
      }
      const already = activities.records().filter(function (a) {
        return a.classId === classId;
      }).length;
      suggestedOrder = String(already + 1);
      order.value = suggestedOrder;
    }

    function toggleOAMax() {
      $('oaMaxGroup').classList.toggle('hidden', oaType.value() !== 'marks');
    }

    // One activity's row: its display order (else its place in its class), name and evaluation.
    function activityParts(a, i) {
      const hasOrder = a.order !== undefined && a.order !== null && a.order !== '';
      const main = el('div', 'row-main');
      main.appendChild(el('div', 'row-name', a.name));
      const marks = a.type === 'marks';
      main.appendChild(
        el('span', 'pill ' + (marks ? 'pill-green' : 'pill-blue'), marks ? 'Marks / ' + a.max : 'Grade'),
      );
      return [el('span', 'order-badge', hasOrder ? a.order : i + 1), main];
    }

    const activities = academicPanel({
      prefix: 'oa',
      noun: 'activity',
      titles: ['Add Activity', 'Edit Activity'],
      buttons: ['💾 Save Activity', '💾 Update Activity'],
      busyText: '⏳ Saving...',
      guard: page.guard,
      what: 'Activities',
      load: getAllOASubjectsSorted,
      byClass: true,
      countText: function (n) {
        return n + ' activities';
      },
      empty: function () {
        return ['🎯', 'No activities found', 'Select class and add activities.'];
      },
      // Groups in the order their first activity comes in the sorted list.
      drawRows: function (list, shown, row) {
        const groups = [];
        const byKey = {};
        shown.forEach(function (a) {
          const key = String(a.classId);
          if (!byKey[key]) {
            byKey[key] = { classId: a.classId, items: [] };
            groups.push(byKey[key]);
          }
          byKey[key].items.push(a);
        });
        groups.forEach(function (g) {
          const cls = page.classes.byId(g.classId);
          list.appendChild(el('div', 'group-band', cls ? cls.name : 'Class ' + g.classId));
          g.items.forEach(function (a, i) {
            list.appendChild(row(a, 'oa-row', activityParts(a, i)));
          });
        });
      },
      fill: function (a) {
        $('oaClass').value = String(a.classId);
        $('oaName').value = a.name || '';
        $('oaOrder').value = a.order === undefined || a.order === null ? '' : a.order;
        suggestedOrder = null; // the stored order stays whatever class is chosen
        oaType.set(a.type === 'marks' ? 'marks' : 'grade');
        $('oaMax').value = a.type === 'marks' && a.max !== null && a.max !== undefined ? a.max : '';
        toggleOAMax();
      },
      clear: function () {
        $('oaClass').value = '';
        $('oaName').value = '';
        $('oaMax').value = '';
        $('oaOrder').value = '';
        suggestedOrder = null;
        oaType.set('grade');
        toggleOAMax();
      },
      onEdit: function () {
        page.switchTab('oa');
      },
      focusOnEdit: 'oaName',
      collect: function () {
        return {
          classId: $('oaClass').value,
          name: $('oaName').value,
          type: oaType.value() || 'grade',
          max: $('oaMax').value,
          order: $('oaOrder').value,
        };
      },
      save: saveOASubjectForm,
      savedText: function (editing, form) {
        return '"' + form.name.trim() + '" ' + (editing ? 'updated!' : 'added!');
      },
      // Several activities of one class are usually entered in a row: the class stays, with the next
      // display order, and the cursor goes to the activity's name.
      afterSave: async function (form) {
        $('oaClass').value = form.classId;
        await activities.refresh();
        onOAClassChange();
      },
      remove: deleteOASubject,
      deleteNote: '⚠️ Stored marks of this activity can also be affected.',
      deletedText: function (name) {
        return '"' + name + '" deleted';
      },
      afterDelete: function () {
        return activities.refresh();
      },
    });

    document.querySelectorAll('input[name="oaType"]').forEach(function (r) {
      r.addEventListener('change', toggleOAMax);
    });
    $('oaClass').addEventListener('change', onOAClassChange);

    return { panel: activities, onClassChange: onOAClassChange, toggleMax: toggleOAMax };
  }

  window.academicActivities = academicActivities;
})();
