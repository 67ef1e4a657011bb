// The backup page: the store summary, the export and the full reset (the restore is
// backup-restore.js). The engine writes, reads, checks and restores the backup file; this page
// follows the engine's jobs and shows their progress. A finished export is downloaded from the
// address that hands out its file. Needs follow-job.js first.
(function () {
  'use strict';

  defineCommands([
    'backupSummary',
    'backupExportStart',
    'backupJobStatus',
    'backupDiscard',
    'resetAllStores',
  ]);

  const STORE_LABELS = {
    school: ['🏫', 'School'],
    students: ['👨‍🎓', 'Students'],
    classes: ['📚', 'Classes'],
    subjects: ['📖', 'Subjects'],
    marks: ['✏️', 'Marks'],
    otherActivities: ['🎯', 'OA Data'],
    oaSubjects: ['🎯', 'OA Subjects'],
    workingDays: ['📅', 'Attendance'],
    fees: ['💰', 'Fee Masters'],
    feePayments: ['💳', 'Fee Payments'],
    transportRoutes: ['🚌', 'Routes'],
    studentTransport: ['🚌', 'Transport Assign'],
    transportPayments: ['💳', 'Trans. Payments'],
    receipts: ['🧾', 'Receipts'],
    promotionHistory: ['⬆️', 'Promotions'],
  };
  const STORE_ORDER = Object.keys(STORE_LABELS);

  const exporting = saveGuard();
  const resetting = saveGuard();

  function $(id) {
    return document.getElementById(id);
  }

  function show(id, visible) {
    $(id).classList.toggle('hidden', !visible);
  }

  function setBar(id, percent) {
    $(id).style.width = Math.round(percent) + '%';
  }

  // ---- summary

  function summaryRow(icon, label, count, failed) {
    const row = document.createElement('div');
    row.className = 'summary-row' + (failed ? ' error' : '');
    const name = document.createElement('span');
    name.textContent = icon + ' ' + label;
    const value = document.createElement('span');
    value.className = 'summary-count';
    value.textContent = failed ? 'Error' : String(count);
    row.appendChild(name);
    row.appendChild(value);
    return row;
  }

  // The summary and, beside it, the offer to undo the newest change (last-action-undo.js).
  function loadSummary() {
    return Promise.all([loadCounts(), window.refreshLastAction()]);
  }

  function loadCounts() {
    const grid = $('summaryGrid');
    return backupSummary().then(
      function (rows) {
        grid.textContent = '';
        rows.forEach(function (r) {
          const known = STORE_LABELS[r.store];
          if (r.error !== undefined) {
            console.error('Summary: ' + r.store + ':', r.error);
            grid.appendChild(summaryRow('❌', r.store, 0, true));
          } else {
            grid.appendChild(summaryRow(known ? known[0] : '•', known ? known[1] : r.store, r.count, false));
          }
        });
      },
      function (err) {
        console.error('Summary:', err);
        grid.textContent = '';
        STORE_ORDER.forEach(function (store) {
          grid.appendChild(summaryRow('❌', store, 0, true));
        });
      },
    );
  }

  // ---- export

  // The finished file is handed out whole from its own address; the download lands under the
  // file's name. The engine forgets the file once it has been handed out.
  function downloadBackupFile(jobId, fileName) {
    const link = document.createElement('a');
    link.href = 'api/backup-file/' + encodeURIComponent(jobId);
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  function exportEnded() {
    show('exportProgress', false);
    setBar('exportBar', 0);
  }

  // Writes the file of the ticked groups and downloads it; the button stays busy a moment after.
  function runExport(groups) {
    show('exportProgress', true);
    $('exportLabel').textContent = 'Preparing...';
    setBar('exportBar', 0);
    let jobId = null;
    return backupExportStart(groups)
      .then(function (started) {
        jobId = started.jobId;
        return followJob('backupJobStatus', jobId, function (status) {
          status.events.forEach(function (event) {
            $('exportLabel').textContent = 'Exporting: ' + event.store + '...';
            setBar('exportBar', ((event.index + 1) / event.total) * 100);
          });
        });
      })
      .then(function (result) {
        $('exportLabel').textContent = 'Creating file...';
        setBar('exportBar', 100);
        downloadBackupFile(jobId, result.fileName);
        jobId = null; // handed out: the engine lets it go after the download
      })
      .then(
        function () {
          showToast('✅ The backup file has been downloaded!', 'success');
          return new Promise(function (resolve) {
            setTimeout(function () {
              exportEnded();
              resolve();
            }, 1500);
          });
        },
        function (err) {
          console.error('Backup failed:', err);
          showToast('❌ Backup failed, no file was written: ' + err.message, 'error', 6000);
          exportEnded();
        },
      )
      .then(function () {
        if (jobId) backupDiscard(jobId).catch(function () {});
      });
  }

  function startExport() {
    if (exporting.isBusy()) return;
    const groups = Array.prototype.map.call(
      document.querySelectorAll('#includeList input:checked'),
      function (box) {
        return box.value;
      },
    );
    if (groups.length === 0) {
      showToast('Select something for backup', 'error');
      return;
    }
    return exporting.run($('exportBtn'), '⏳ Preparing...', function () {
      return runExport(groups);
    });
  }

  // ---- full reset

  function deleteEverything() {
    return resetting.run($('resetBtn'), null, function () {
      return resetAllStores().then(
        function (answer) {
          const message = 'All the data has been deleted. The app will start fresh.';
          // The page is left once the clerk has seen the message; the button stays busy. When the
          // reset can be undone, that is once its toast with "↩ Undo" has gone, and not at all
          // when it was undone.
          if (answer && answer.undo)
            return window.undoToast(message, answer, window.lastActionUndo).then(function (undone) {
              if (!undone) return leaveForSetup(0);
            });
          showToast(message, 'success');
          return leaveForSetup(1800);
        },
        function (err) {
          console.error('Full reset:', err);
          showToast('❌ The data could not be deleted: ' + err.message, 'error', 6000);
        },
      );
    });
  }

  function leaveForSetup(ms) {
    return new Promise(function () {
      setTimeout(function () {
        window.location.href = 'school-setup.html';
      }, ms);
    });
  }

  function resetAllData() {
    if (resetting.isBusy()) return;
    showConfirm(
      [
        '⚠️ ',
        { bold: 'ALL DATA WILL BE DELETED' },
        '\n\nStudents, marks, fees, transport — Everything will be permanently deleted.\n\nHave you taken a backup before?',
      ],
      function () {
        showConfirm(
          ['🚨 ', { bold: 'Last chance!' }, '\nThis action cannot be undone. Are you sure?'],
          deleteEverything,
          'Delete all the data',
        );
      },
      'Delete all the data',
    );
  }

  window.backupView = { show: show, setBar: setBar, download: downloadBackupFile };
  window.loadSummary = loadSummary;
  window.startExport = startExport;
  window.resetAllData = resetAllData;

  $('refreshSummary').addEventListener('click', loadSummary);
  $('exportBtn').addEventListener('click', startExport);
  $('resetBtn').addEventListener('click', resetAllData);

  startPage(function () {
    return Promise.all([loadSummary(), window.snapshotList.load()]);
  });
})();
