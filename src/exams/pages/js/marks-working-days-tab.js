// Marks Entry, the Working Days tab: the class-level details (total working days, "Promoted To",
// the class's result date) and each student's days present and result date.
(function () {
  'use strict';

  defineCommands(['saveWorkingDaysEntries']);

  const grid = window.EntryGrid;
  const { $, el, figures } = grid;
  const SAVE_WD = '💾 Save All';

  // page: {cls(), studentsOnView()}.
  window.MarksWorkingDaysTab = function (page) {
    const typed = grid.typedEntries();

    function render() {
      const body = $('wdBody');
      body.textContent = '';
      typed.clear();
      const cls = page.cls();
      const view = page.studentsOnView();
      const none = grid.noStudentsBox(cls, view);
      if (none) {
        body.appendChild(none);
        return;
      }
      body.appendChild(classCard(cls.workingDays.classLevel || {}));
      const table = grid.entryTable('wd-table', 'wdRows', [
        'Student Name',
        'Roll No.',
        'Total Present',
        'Result Date',
        'Status',
      ]);
      view.forEach(function (s, idx) {
        table.tbody.appendChild(studentRow(s, idx, cls.workingDays.students[s.id] || null));
      });
      body.appendChild(table.wrap);
      body.appendChild(grid.saveBar('wdInfo', [grid.button(SAVE_WD, 'btn-primary', 'saveWDBtn', save)]));
      updateLiveStats();
    }

    function classCard(level) {
      const card = el('div', 'card wd-class-card');
      const header = el('div', 'card-header');
      header.appendChild(el('div', 'card-title', '📌 Class-Level Details (same for all)'));
      const levelStatus = el('span', 'row-status');
      levelStatus.id = 'wdClassStatus';
      grid.setStatus(
        levelStatus,
        !figures.storedEmpty(level.totalWorkingDays) ||
          !figures.storedEmpty(level.promotedTo) ||
          !figures.storedEmpty(level.resultDate)
          ? 'saved'
          : 'none',
      );
      header.appendChild(levelStatus);
      card.appendChild(header);
      const cardBody = el('div', 'card-body');
      function group(labelText, field) {
        const g = el('div', 'form-group');
        const label = el('label', '', labelText);
        label.htmlFor = field.id;
        g.appendChild(label);
        g.appendChild(field);
        field.addEventListener('input', classChanged);
        return g;
      }
      const total = grid.numberField(grid.shownNumber(level.totalWorkingDays), grid.MOST_DAYS_IN_YEAR, '0');
      total.id = 'wdTotal';
      const promoted = el('input');
      promoted.type = 'text';
      promoted.id = 'wdPromoted';
      promoted.placeholder = 'e.g. Class 6';
      promoted.maxLength = 40;
      promoted.value = grid.plainText(level.promotedTo);
      const classDate = el('input');
      classDate.type = 'date';
      classDate.id = 'wdClassDate';
      classDate.value = grid.plainText(level.resultDate);
      cardBody.appendChild(group('Total Working Days', total));
      cardBody.appendChild(group('Promoted To', promoted));
      cardBody.appendChild(group('Result Date (Class)', classDate));
      card.appendChild(cardBody);
      return card;
    }

    function studentRow(s, idx, rec) {
      const tr = grid.studentRow(s);
      const present = grid.numberField(
        rec ? grid.shownNumber(rec.totalPresent) : '',
        grid.MOST_DAYS_IN_YEAR,
        '—',
      );
      present.className = 'wd-present';
      present.setAttribute('aria-label', 'Total Present of ' + s.name);
      present.addEventListener('input', function () {
        onInput(tr);
      });
      present.addEventListener('keydown', function (e) {
        grid.moveInColumn(e, rows(), idx, presentField, false);
      });
      const tdP = el('td');
      tdP.appendChild(present);
      tr.appendChild(tdP);
      const date = el('input', 'wd-date');
      date.type = 'date';
      date.value = rec ? grid.plainText(rec.resultDate) : '';
      date.setAttribute('aria-label', 'Result Date of ' + s.name);
      date.addEventListener('change', function () {
        onInput(tr);
      });
      const tdD = el('td');
      tdD.appendChild(date);
      tr.appendChild(tdD);
      const status = el('td', 'row-status');
      grid.setStatus(
        status,
        rec && (!figures.storedEmpty(rec.totalPresent) || !figures.storedEmpty(rec.resultDate))
          ? 'saved'
          : 'none',
      );
      tr.appendChild(status);
      return tr;
    }

    function presentField(tr) {
      return tr.querySelector('.wd-present');
    }

    function rows() {
      return grid.rowsOf('wdRows');
    }

    function classChanged() {
      typed.mark();
      grid.setStatus($('wdClassStatus'), 'unsaved');
    }

    function updateLiveStats() {
      const filled = grid.filledCount(document.querySelectorAll('#wdRows .wd-present'));
      $('wdInfo').textContent = filled + ' entries filled · Ctrl+S to save';
    }

    function onInput(tr) {
      typed.mark();
      grid.outlineRefusable(presentField(tr), null);
      grid.setStatus(tr.querySelector('.row-status'), 'unsaved');
      updateLiveStats();
    }

    function save() {
      if (!page.cls() || !page.studentsOnView().length || !$('saveWDBtn')) return;
      return grid.guarded($('saveWDBtn'), grid.SAVING, 'Working days could not be saved', async function () {
        const list = rows();
        const total = $('wdTotal');
        const classLevel = {
          totalWorkingDays: total.value,
          promotedTo: $('wdPromoted').value,
          resultDate: $('wdClassDate').value,
          unreadable: total.validity.badInput ? ['totalWorkingDays'] : [],
        };
        const payload = list.map(function (tr) {
          const present = presentField(tr);
          return {
            studentId: Number(tr.getAttribute('data-sid')),
            totalPresent: present.value,
            resultDate: tr.querySelector('.wd-date').value,
            unreadable: present.validity.badInput ? ['totalPresent'] : [],
          };
        });
        const r = await saveWorkingDaysEntries(page.cls().class.id, classLevel, payload);
        page.cls().workingDays = { classLevel: r.classLevel, students: r.records };
        grid.reportNotInClass(r.notInClass);
        if (r.stoppedAt) {
          if (!r.stoppedAt.studentId) {
            const fields = { resultDate: $('wdClassDate'), promotedTo: $('wdPromoted') };
            grid.showRefusal(r.stoppedAt, fields[r.stoppedAt.key] || total);
            return;
          }
          grid.markStoppedRow(list, r.stoppedAt, function (tr) {
            return tr.querySelector(r.stoppedAt.key === 'resultDate' ? '.wd-date' : '.wd-present');
          });
          return;
        }
        list.forEach(function (tr) {
          grid.setStatus(tr.querySelector('.row-status'), 'saved');
        });
        typed.clear();
        showToast('Working days data has been saved!', 'success');
      });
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
