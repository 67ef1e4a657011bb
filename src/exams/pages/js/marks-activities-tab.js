// Marks Entry, the Other Activities tab: one column per activity of the class (a grade chosen from
// the engine's grades, or marks out of the activity's maximum), arrows that wrap round the grid,
// and saving the class's entries.
(function () {
  'use strict';

  defineCommands(['saveActivityEntries']);

  const grid = window.EntryGrid;
  const { $, el, figures } = grid;

  // page: {cls(), studentsOnView()}.
  window.MarksActivitiesTab = function (page) {
    const typed = grid.typedEntries();

    function hasStoredValue(rec) {
      const cls = page.cls();
      if (!rec || !cls) return false;
      return cls.activities.some(function (a) {
        return !figures.storedEmpty(rec[a.key]);
      });
    }

    function render() {
      const body = $('oaBody');
      body.textContent = '';
      typed.clear();
      const cls = page.cls();
      if (!cls || !cls.students.length) {
        body.appendChild(grid.noStudents(true));
        return;
      }
      if (!cls.activities.length) {
        const box = grid.emptyState('🎯', 'Koi activity define nahi hai');
        box.appendChild(
          grid.academicLink('First add class other activities frm ', 'Academic Master → Other Activities'),
        );
        body.appendChild(box);
        return;
      }
      const view = page.studentsOnView();
      const none = grid.noStudentsBox(cls, view);
      if (none) {
        body.appendChild(none);
        return;
      }
      const chips = el('div', 'figure-chips two');
      chips.appendChild(grid.chip(view.length, 'Students'));
      chips.appendChild(
        grid.chip(
          view.filter(function (s) {
            return !!cls.activityRecords[s.id];
          }).length,
          'Records saved',
        ),
      );
      body.appendChild(chips);

      const headings = ['Student Name', 'Roll No.'];
      cls.activities.forEach(function (a) {
        const th = el('th', '', a.name);
        th.appendChild(el('span', 'pill pill-blue mm-badge', a.type === 'marks' ? 'MM: ' + a.max : 'Grade'));
        headings.push(th);
      });
      headings.push('Status');
      const table = grid.entryTable('oa-table', 'oaRows', headings);
      view.forEach(function (s, rowIdx) {
        table.tbody.appendChild(activityRow(cls, s, rowIdx));
      });
      body.appendChild(table.wrap);
      body.appendChild(
        grid.saveBar('oaInfo', [grid.button(grid.SAVE_MARKS, 'btn-primary', 'saveOABtn', save)]),
      );
      updateLiveStats();
    }

    function activityRow(cls, s, rowIdx) {
      const rec = cls.activityRecords[s.id] || null;
      const tr = grid.studentRow(s);
      const status = el('td', 'row-status');
      cls.activities.forEach(function (a, colIdx) {
        const td = el('td');
        const stored = rec ? rec[a.key] : undefined;
        const field = a.type === 'grade' ? gradeField(cls.grades, stored, tr) : marksField(a, stored, tr);
        if (a.type !== 'grade')
          field.addEventListener('keydown', function (e) {
            moveInGrid(e, rowIdx, colIdx);
          });
        field.setAttribute('data-key', a.key);
        field.setAttribute('aria-label', a.name + ' of ' + s.name);
        td.appendChild(field);
        tr.appendChild(td);
      });
      grid.setStatus(status, hasStoredValue(rec) ? 'saved' : 'none');
      tr.appendChild(status);
      return tr;
    }

    function gradeField(grades, stored, tr) {
      const field = el('select', 'oa-input');
      const none = el('option', '', '—');
      none.value = '';
      field.appendChild(none);
      grades.forEach(function (g) {
        const o = el('option', '', g);
        o.value = g;
        field.appendChild(o);
      });
      const showable = grades.indexOf(stored) >= 0;
      field.value = showable ? stored : '';
      if (!figures.storedEmpty(stored) && !showable) grid.keepStored(field, stored, none, 'you change it');
      field.addEventListener('change', function () {
        onInput(field, tr, null);
      });
      return field;
    }

    function marksField(a, stored, tr) {
      const field = grid.numberField(grid.shownNumber(stored), a.max, '—');
      field.className = 'oa-input';
      if (!figures.storedEmpty(stored) && !figures.showableNumber(stored))
        grid.keepStored(field, stored, null, 'you change it');
      field.addEventListener('input', function () {
        onInput(field, tr, a.max);
      });
      return field;
    }

    function rows() {
      return grid.rowsOf('oaRows');
    }

    function updateLiveStats() {
      const filled = grid.filledCount(document.querySelectorAll('#oaRows .oa-input'));
      $('oaInfo').textContent = filled + ' entries filled · Ctrl+S to save';
    }

    function onInput(field, tr, max) {
      typed.mark();
      field.dataset.touched = '1';
      if (max !== null) grid.outlineRefusable(field, max);
      grid.setStatus(tr.querySelector('.row-status'), 'unsaved');
      updateLiveStats();
    }

    // Up, Down and Enter move in the column, Left and Right along the row; all wrap round the grid.
    function moveInGrid(e, rowIdx, colIdx) {
      const cellIn = function (c) {
        return function (tr) {
          return tr.querySelectorAll('.oa-input')[c];
        };
      };
      if (grid.moveInColumn(e, rows(), rowIdx, cellIn(colIdx), true)) return;
      const cols = page.cls().activities.length;
      let c;
      if (e.key === 'ArrowRight') c = (colIdx + 1) % cols;
      else if (e.key === 'ArrowLeft') c = (colIdx - 1 + cols) % cols;
      else return;
      e.preventDefault();
      const target = cellIn(c)(rows()[rowIdx]);
      if (target) target.focus();
    }

    function save() {
      if (!page.cls() || !page.studentsOnView().length || !$('saveOABtn')) return;
      return grid.guarded(
        $('saveOABtn'),
        grid.SAVING,
        'Activity entries could not be saved',
        async function () {
          const list = rows();
          const payload = list.map(function (tr) {
            const values = {};
            const unreadable = [];
            tr.querySelectorAll('.oa-input').forEach(function (f) {
              const key = f.getAttribute('data-key');
              if (f.dataset.kept === '1' && f.dataset.touched !== '1') return;
              values[key] = f.value.trim();
              if (f.validity && f.validity.badInput) unreadable.push(key);
            });
            return { studentId: Number(tr.getAttribute('data-sid')), values: values, unreadable: unreadable };
          });
          const r = await saveActivityEntries(page.cls().class.id, payload);
          page.cls().activityRecords = r.records;
          grid.reportNotInClass(r.notInClass);
          if (r.stoppedAt) {
            grid.markStoppedRow(
              list,
              r.stoppedAt,
              function (tr) {
                return tr.querySelector('[data-key="' + r.stoppedAt.key + '"]');
              },
              function (tr) {
                return hasStoredValue(r.records[tr.getAttribute('data-sid')]) ? 'saved' : 'none';
              },
            );
            return;
          }
          showToast(r.saved + ' Students marks for other activities have been saved!', 'success');
          render();
        },
      );
    }

    return {
      render: render,
      save: save,
      isUnsaved: typed.any,
      // The class is gone or changing: what was typed is dropped with its grid.
      forget: typed.clear,
    };
  };
})();
