// Reports: six tables the engine computes from the records (one command each, with the class
// filter where the report reads it); this script shows the cards, the controls bar and the chosen
// report under its heading band (drawn with report-view.js), prints the page and saves the Student
// Register as CSV.
(function () {
  'use strict';

  defineCommands([
    'getStudentRegisterReport',
    'getClassStrengthReport',
    'getFeeDueReport',
    'getFeeCollectionSummary',
    'getCasteCategoryReport',
    'getMarksSummary',
    'exportReportCsv',
  ]);

  function $(id) {
    return document.getElementById(id);
  }

  let activeReport = '';
  // The students of the last Student Register run that found any, in its order; undefined while
  // it has not found any. The CSV holds these students, not whoever was added since.
  let reportData;
  let runSeq = 0;

  const view = window.reportView;
  const el = window.makeElement;
  const table = view.table;
  const row = view.row;
  const pill = view.pill;
  const bar = view.bar;
  const show = view.show;
  const drawRows = view.drawRows;
  const emptyState = window.emptyState;
  function reportHeader(title) {
    return view.header(title, printReport);
  }

  // ---------- The six reports ----------

  function registerRow(r, i) {
    const name = el('span', 'fw-600', r.name);
    const cls = r.className === '—' ? '—' : pill(r.className, 'blue');
    return row([
      i + 1,
      r.rollNo,
      name,
      cls,
      r.gender,
      [r.dob, 'report-nowrap'],
      r.fatherName,
      r.phone,
      [r.address, 'report-small report-address'],
      r.srNo,
    ]);
  }

  const REPORTS = {
    'student-list': {
      run: function (filter) {
        return getStudentRegisterReport(filter, utcOffsetMinutes());
      },
      draw: function (data) {
        reportData = data.studentIds.length ? data.studentIds : undefined;
        const r = reportHeader('📋 Student Register');
        const t = table(
          ['#', 'Roll No', 'Name', 'Class', 'Gender', 'DOB', 'Father', 'Phone', 'Address', 'SR No.'],
          'report-register',
        );
        r.body.appendChild(t.wrap);
        r.body.appendChild(el('div', 'report-total', 'Total: ' + data.total + ' students'));
        show(r.box, 'A4 landscape');
        drawRows(t.body, data.rows, registerRow);
      },
    },
    'class-strength': {
      run: function () {
        return getClassStrengthReport();
      },
      draw: function (data) {
        const r = reportHeader('📊 Class Strength Report');
        const t = table(['Class', 'Boys', 'Girls', 'Other', 'Total', 'Strength Bar']);
        data.rows.forEach(function (c) {
          t.body.appendChild(
            row([c.className, c.boys, c.girls, c.other, [c.total, 'fw-600'], bar(c.bar, 'report-bar-thin')]),
          );
        });
        t.body.appendChild(
          row(['TOTAL', data.total.boys, data.total.girls, '—', data.total.total, '—'], 'report-total-row'),
        );
        r.body.appendChild(t.wrap);
        show(r.box);
      },
    },
    'fee-due': {
      run: function (filter) {
        return getFeeDueReport(filter);
      },
      draw: function (data) {
        const r = reportHeader('💰 Fee Due Report');
        const sum = el('div', 'report-due-box');
        sum.appendChild(el('div', 'report-due-total', 'Total Outstanding: ' + data.totalOutstanding));
        sum.appendChild(el('div', 'text-muted', data.count + ' students'));
        r.body.appendChild(sum);
        const t = table(['#', 'Student', 'Class', 'Annual Fee', 'Paid', 'Pending', 'Phone']);
        function dueRow(d, i) {
          const who = el('div');
          who.appendChild(el('div', 'fw-600', d.name));
          who.appendChild(el('div', 'report-small text-muted', 'Roll: ' + d.rollNo));
          return row([
            i + 1,
            who,
            d.className === '—' ? '—' : pill(d.className, 'blue'),
            [d.annualFee, 'report-amount'],
            [d.paid, 'report-amount text-success'],
            [d.pending, 'report-amount text-danger fw-600'],
            d.phone,
          ]);
        }
        r.body.appendChild(t.wrap);
        show(r.box);
        drawRows(t.body, data.rows, dueRow);
      },
    },
    'fee-collection': {
      run: function () {
        return getFeeCollectionSummary();
      },
      draw: function (data) {
        const r = reportHeader('💳 Fee Collection Summary');
        const t = table(['Class', 'Students', 'Annual Target', 'Collected', 'Pending', '% Collected']);
        function cells(c) {
          return [
            c.className,
            c.students,
            [c.target, 'report-amount'],
            [c.collected, 'report-amount text-success'],
            [c.pending, 'report-amount ' + (c.pendingAbove0 ? 'text-danger' : 'text-success')],
          ];
        }
        data.rows.forEach(function (c) {
          const pct = el('div', 'report-pct');
          const tone = c.pct >= 100 ? 'report-bar-full' : c.pct >= 60 ? 'report-bar-good' : 'report-bar-low';
          pct.appendChild(bar(c.pct, 'report-bar-pct ' + tone));
          pct.appendChild(el('span', '', c.pct + '%'));
          t.body.appendChild(row(cells(c).concat([pct])));
        });
        t.body.appendChild(row(cells(data.total).concat([data.total.pct + '%']), 'report-total-row'));
        r.body.appendChild(t.wrap);
        show(r.box);
      },
    },
    'caste-report': {
      run: function (filter) {
        return getCasteCategoryReport(filter);
      },
      draw: function (data) {
        const r = reportHeader('📑 Caste Category Report');
        const t = table(['Class'].concat(data.categories, ['Total']));
        data.rows.forEach(function (c) {
          t.body.appendChild(row([c.className].concat(c.counts, [[c.total, 'fw-600']])));
        });
        t.body.appendChild(row(['TOTAL'].concat(data.total.counts, [data.total.total]), 'report-total-row'));
        r.body.appendChild(t.wrap);
        show(r.box);
      },
    },
    'marks-summary': {
      run: function (filter) {
        return filter === null ? Promise.resolve(null) : getMarksSummary(filter);
      },
      draw: function (data) {
        if (!data) {
          show(emptyState('📈', 'Select a class', 'Class filter is required for marks summary'));
          return;
        }
        const r = reportHeader('📈 Marks Summary — ' + data.className);
        const stats = el('div', 'stats-grid report-stats');
        [
          ['Total Students', data.totalStudents, ''],
          ['Passed', data.passed, 'text-success'],
          ['Failed', data.failed, 'text-danger'],
          ['Class Average', data.average + '%', ''],
        ].forEach(function (s) {
          const card = el('div', 'stat-card');
          card.appendChild(el('div', 'stat-value ' + s[2], String(s[1])));
          card.appendChild(el('div', 'stat-label', s[0]));
          stats.appendChild(card);
        });
        r.body.appendChild(stats);
        const t = table(['Rank', 'Student', 'Roll No.', 'Marks (Main)', '%', 'Grade', 'Status']);
        data.rows.forEach(function (s) {
          const tone = s.pct >= 60 ? 'text-success' : s.pct >= 33 ? 'report-warning' : 'text-danger';
          t.body.appendChild(
            row([
              s.rank,
              [s.name, 'fw-600'],
              s.rollNo,
              [s.obtained + ' / ' + s.maximum, 'report-amount'],
              s.pct + '%',
              [s.grade, 'fw-600 ' + tone],
              s.pass ? pill('Pass', 'green') : pill('Fail', 'red'),
            ]),
          );
        });
        r.body.appendChild(t.wrap);
        show(r.box);
      },
    },
  };

  // ---------- Running, closing, printing, CSV ----------

  function classFilter() {
    const value = $('reportClass').value;
    return value ? Number(value) : null;
  }

  function runReport(type) {
    const report = REPORTS[type];
    if (!report) return Promise.resolve();
    activeReport = type;
    $('reportCards').classList.add('hidden');
    $('reportControls').classList.remove('hidden');
    const filter = classFilter();
    show(el('div', 'report-loading', 'Loading...'));
    const seq = ++runSeq;
    return report.run(filter).then(
      function (data) {
        if (seq !== runSeq) return;
        report.draw(data);
      },
      function (err) {
        if (seq !== runSeq) return;
        show(null);
        console.error('Report ' + type + ':', err);
        showToast('Could not run the report: ' + err.message, 'error', 6000);
      },
    );
  }

  function closeReport() {
    runSeq++;
    show(null);
    $('reportControls').classList.add('hidden');
    $('reportCards').classList.remove('hidden');
  }

  function printReport() {
    view.drawAllRows();
    window.print();
  }

  function exportReportCSV() {
    if (reportData === undefined) {
      showToast('First run the Student Register report', 'error');
      return Promise.resolve();
    }
    return exportReportCsv(reportData, activeReport, utcOffsetMinutes()).then(
      function (file) {
        downloadBlob(new Blob([file.text], { type: 'text/csv' }), file.fileName);
        showToast('CSV exported!');
      },
      function (err) {
        console.error('CSV export:', err);
        showToast('CSV export failed: ' + err.message, 'error');
      },
    );
  }

  function fillClassFilter(classes) {
    const select = $('reportClass');
    (classes || []).forEach(function (c) {
      const o = document.createElement('option');
      o.value = c.id;
      o.textContent = c.name;
      select.appendChild(o);
    });
  }

  Array.prototype.forEach.call(document.querySelectorAll('.report-card'), function (card) {
    card.addEventListener('click', function () {
      runReport(card.getAttribute('data-report'));
    });
  });
  $('reportClass').addEventListener('change', function () {
    if (activeReport && !$('reportControls').classList.contains('hidden')) runReport(activeReport);
  });
  $('printBtn').addEventListener('click', printReport);
  $('csvBtn').addEventListener('click', exportReportCSV);
  $('closeBtn').addEventListener('click', closeReport);
  window.addEventListener('beforeprint', view.drawAllRows);

  startPage(
    function () {
      return Promise.all([loadSchoolInfo(), getAllClassesSorted()]).then(function (answers) {
        view.setSchool(answers[0]);
        fillClassFilter(answers[1]);
      });
    },
    { failure: 'Could not load the reports page' },
  );

  window.reportsPage = { runReport: runReport, exportReportCSV: exportReportCSV };
})();
