// Marks Entry, the Examination tab: one subject's marks in one examination at a time (pills switch
// it), an absence toggle per student, live figures, saving and clearing the examination.
(function () {
  'use strict';

  defineCommands(['saveExamMarks', 'clearExamMarks']);

  const grid = window.EntryGrid;
  const { $, el, figures } = grid;

  // page: {cls(), studentsOnView(), examinations() ([{key, label}] in their order),
  // mayDrop(dirty, doing, examOnly)}.
  window.MarksExamTab = function (page) {
    let subject = null; // {id, name, maxima}
    let marks = {};
    let exam = '';
    const typed = grid.typedEntries();

    function maxOf(key) {
      return subject && subject.maxima[key] !== undefined ? subject.maxima[key] : '0';
    }

    function examComplete(key) {
      const view = page.studentsOnView();
      return (
        view.length > 0 &&
        view.every(function (s) {
          const r = marks[s.id];
          return r && !figures.storedEmpty(r[key]);
        })
      );
    }

    function markRows() {
      return grid.rowsOf('marksBody');
    }

    function examPills() {
      const pills = el('div', 'exam-pills');
      page.examinations().forEach(function (e) {
        const p = el('button', 'exam-pill' + (e.key === exam ? ' active' : ''));
        p.type = 'button';
        p.setAttribute('data-exam', e.key);
        const label = el('span', 'exam-label', e.label);
        if (examComplete(e.key)) label.appendChild(el('span', 'exam-done', '✓'));
        p.appendChild(label);
        p.appendChild(el('span', 'exam-max', 'MM: ' + maxOf(e.key)));
        p.addEventListener('click', function () {
          switchExam(e.key);
        });
        pills.appendChild(p);
      });
      return pills;
    }

    function render() {
      const body = $('examBody');
      body.textContent = '';
      typed.clear();
      const cls = page.cls();
      if (!subject || !cls) return;
      const view = page.studentsOnView();
      const none = grid.noStudentsBox(cls, view);
      if (none) {
        body.appendChild(none);
        return;
      }
      const max = maxOf(exam);
      const chips = el('div', 'figure-chips');
      chips.appendChild(grid.chip(view.length, 'Students', 'chipStudents'));
      chips.appendChild(grid.chip(0, 'Marks filled', 'chipFilled'));
      chips.appendChild(grid.chip(0, 'Absent', 'chipAbsent'));
      chips.appendChild(grid.chip('—', 'Class avg', 'chipAvg'));
      const examHead = el('div', 'exam-head');
      examHead.appendChild(examPills());
      examHead.appendChild(chips);
      body.appendChild(examHead);

      const marksHead = el('th', '', 'Marks');
      marksHead.appendChild(el('span', 'pill pill-blue mm-badge', 'MM: ' + max));
      const table = grid.entryTable('marks-table', 'marksBody', [
        'Student Name',
        'Roll No.',
        marksHead,
        'Absent',
        'Status',
      ]);
      view.forEach(function (s, idx) {
        table.tbody.appendChild(markRow(s, idx, max));
      });
      body.appendChild(table.wrap);
      body.appendChild(
        grid.saveBar('examInfo', [
          grid.button('🗑 Clear this exam', 'btn-outline', 'clearExamBtn', clearExam),
          grid.button(grid.SAVE_MARKS, 'btn-primary', 'saveMarksBtn', save),
        ]),
      );
      updateLiveStats();
    }

    function markRow(s, idx, max) {
      const r = marks[s.id] || null;
      const stored = r ? r[exam] : undefined;
      const absent = !!(r && r[exam + '_ab'] === true);
      const tr = grid.studentRow(s);
      const tdMark = el('td');
      const input = grid.numberField(grid.shownNumber(stored), max, '—');
      input.className = 'mark-input';
      input.setAttribute('aria-label', 'Marks of ' + s.name);
      if (!figures.storedEmpty(stored) && !figures.showableNumber(stored))
        grid.keepStored(input, stored, null, 'you type a mark');
      input.disabled = absent;
      input.addEventListener('input', function () {
        onMarkInput(input, tr);
      });
      input.addEventListener('keydown', function (e) {
        if (absentKey(e, tr)) return;
        grid.moveInColumn(e, markRows(), idx, enabledMarkField, false);
      });
      tdMark.appendChild(input);
      tr.appendChild(tdMark);
      const tdAb = el('td');
      const toggle = el('button', 'absent-toggle' + (absent ? ' on' : ''), absent ? 'AB' : '—');
      toggle.type = 'button';
      toggle.setAttribute('aria-label', 'Absent: ' + s.name);
      toggle.setAttribute('aria-pressed', absent ? 'true' : 'false');
      toggle.addEventListener('click', function () {
        toggleAbsent(tr);
      });
      // Enter or Down on an AB toggle moves to the next row, Up to the row before, as in the mark
      // fields: to its mark field, or to its toggle when that student is absent. Enter never toggles.
      toggle.addEventListener('keydown', function (e) {
        grid.moveInColumn(e, markRows(), idx, markFieldOrToggle, false);
      });
      tdAb.appendChild(toggle);
      tr.appendChild(tdAb);
      const status = el('td', 'row-status');
      grid.setStatus(status, r && (!figures.storedEmpty(stored) || absent) ? 'saved' : 'none');
      tr.appendChild(status);
      if (absent) tr.classList.add('is-absent');
      return tr;
    }

    function enabledMarkField(tr) {
      const input = tr.querySelector('.mark-input');
      return input && !input.disabled ? input : null;
    }

    function markFieldOrToggle(tr) {
      return enabledMarkField(tr) || tr.querySelector('.absent-toggle');
    }

    function updateLiveStats() {
      let absent = 0;
      const present = [];
      markRows().forEach(function (tr) {
        if (tr.classList.contains('is-absent')) absent++;
        else present.push(tr.querySelector('.mark-input'));
      });
      const filled = grid.filledCount(present);
      $('chipFilled').textContent = String(filled + absent);
      $('chipAbsent').textContent = String(absent);
      $('chipAvg').textContent = figures.classAverage(
        present.map(function (input) {
          return input.value;
        }),
      );
      $('examInfo').textContent = filled + ' marks entered · ' + absent + ' absent · Ctrl+S to save';
    }

    function onMarkInput(input, tr) {
      typed.mark();
      input.dataset.touched = '1';
      grid.outlineRefusable(input, input.max);
      grid.setStatus(tr.querySelector('.row-status'), 'unsaved');
      updateLiveStats();
    }

    // A in a mark field marks the student absent; the cursor waits on the row's AB toggle, where
    // Enter goes on down the column (Space would take the absence back).
    function absentKey(e, tr) {
      if ((e.key !== 'a' && e.key !== 'A') || e.ctrlKey || e.metaKey || e.altKey) return false;
      e.preventDefault();
      if (!tr.classList.contains('is-absent')) toggleAbsent(tr);
      tr.querySelector('.absent-toggle').focus();
      return true;
    }

    function toggleAbsent(tr) {
      typed.mark();
      const toggle = tr.querySelector('.absent-toggle');
      const input = tr.querySelector('.mark-input');
      const absent = !tr.classList.contains('is-absent');
      tr.classList.toggle('is-absent', absent);
      toggle.classList.toggle('on', absent);
      toggle.textContent = absent ? 'AB' : '—';
      toggle.setAttribute('aria-pressed', absent ? 'true' : 'false');
      input.value = '';
      input.dataset.touched = '1';
      input.classList.remove('over-max');
      input.disabled = absent;
      grid.setStatus(tr.querySelector('.row-status'), 'unsaved');
      updateLiveStats();
    }

    function switchExam(key) {
      page.mayDrop(typed.any(), 'switch the exam', true).then(function (leave) {
        if (!leave) return;
        exam = key;
        render();
      });
    }

    function save() {
      if (!subject || !page.studentsOnView().length || !$('saveMarksBtn')) return;
      return grid.guarded($('saveMarksBtn'), grid.SAVING, 'Marks could not be saved', async function () {
        const rows = markRows();
        const payload = rows.map(function (tr) {
          const input = tr.querySelector('.mark-input');
          return {
            studentId: Number(tr.getAttribute('data-sid')),
            mark: input.value,
            absent: tr.classList.contains('is-absent'),
            unreadable: input.validity.badInput,
            keep: input.dataset.kept === '1' && input.dataset.touched !== '1',
          };
        });
        const savedExam = exam;
        const r = await saveExamMarks(page.cls().class.id, subject.id, savedExam, payload);
        marks = r.marks;
        grid.reportNotInClass(r.notInClass);
        if (r.stoppedAt) {
          grid.markStoppedRow(rows, r.stoppedAt, function (tr) {
            return tr.querySelector('.mark-input');
          });
          return;
        }
        typed.clear();
        showToast(r.saved + ' The students marks have been saved!', 'success');
        if (exam === savedExam) render();
      });
    }

    function clearExam() {
      if (!subject || grid.isBusy()) return;
      const key = exam;
      showConfirm(
        [{ bold: key.toUpperCase() }, ' Do you want to clear all the marks?'],
        function () {
          grid.guarded($('clearExamBtn'), null, 'Marks could not be cleared', async function () {
            const ids = page.studentsOnView().map(function (s) {
              return s.id;
            });
            const r = await clearExamMarks(page.cls().class.id, subject.id, key, ids);
            marks = r.marks;
            typed.clear();
            showToast('Marks cleared!', 'success');
            render();
          });
        },
        '🗑 Clear',
      );
    }

    return {
      // A subject chosen: its maxima and marks records; the first examination is shown.
      open: function (chosen, records) {
        subject = chosen;
        marks = records;
        exam = page.examinations()[0].key;
        render();
      },
      close: function () {
        subject = null;
        marks = {};
        typed.clear();
      },
      // Drawn again for another section: what was typed is dropped.
      redraw: function () {
        typed.clear();
        if (subject) render();
      },
      save: save,
      isUnsaved: typed.any,
    };
  };
})();
