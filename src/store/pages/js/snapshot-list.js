// The Backup page's list of the snapshots the program keeps by itself (when, why, size and what
// each holds), with from each "👁 Open read-only", "♻️ Restore this copy" and "📥 Save as backup
// file", and the setting of the second folder that receives a copy of each daily snapshot.
// Exports window.snapshotList = { load() } for the page's start; needs follow-job.js first, and
// backup-data.js (backupView.download) by the time a button is pressed.
(function () {
  'use strict';

  defineCommands([
    'listSnapshots',
    'secondFolderStatus',
    'setSecondFolder',
    'restoreSnapshot',
    'snapshotExportStart',
  ]);

  const el = makeElement;
  const acting = saveGuard(); // one snapshot action at a time
  const settingFolder = saveGuard();

  function $(id) {
    return document.getElementById(id);
  }

  function pad2(n) {
    return (n < 10 ? '0' : '') + n;
  }

  // "16/12/2026 10:35", in the local zone.
  function whenText(iso) {
    const d = new Date(iso);
    if (isNaN(d.getTime())) return String(iso);
    return (
      pad2(d.getDate()) +
      '/' +
      pad2(d.getMonth() + 1) +
      '/' +
      d.getFullYear() +
      ' ' +
      pad2(d.getHours()) +
      ':' +
      pad2(d.getMinutes())
    );
  }

  function sizeText(bytes) {
    const mb = (Number(bytes) || 0) / (1024 * 1024);
    return (mb < 0.1 ? '0.1' : mb.toFixed(1)) + ' MB';
  }

  function counted(n, one, many) {
    n = Number(n) || 0;
    return n.toLocaleString('en-IN') + ' ' + (n === 1 ? one : many);
  }

  // "120 students, 8 classes, 340 fee payments, 2,400 marks records"
  function countsText(c) {
    c = c || {};
    return [
      counted(c.students, 'student', 'students'),
      counted(c.classes, 'class', 'classes'),
      counted(c.feePayments, 'fee payment', 'fee payments'),
      counted(c.marks, 'marks record', 'marks records'),
    ].join(', ');
  }

  // ---- the list

  function button(label, className, action) {
    const b = el('button', 'btn btn-sm ' + className, label);
    b.type = 'button';
    b.addEventListener('click', function () {
      action(b);
    });
    return b;
  }

  function drawList(list) {
    const box = $('snapshotList');
    box.textContent = '';
    if (!list.length) {
      box.appendChild(
        emptyState('🕒', 'No snapshots yet', 'The first one is taken at the first page start of the day.'),
      );
      return;
    }
    const table = el('table', 'snapshot-table');
    const head = el('tr');
    ['When', 'Why', 'Size', 'Records', ''].forEach(function (t) {
      head.appendChild(el('th', '', t));
    });
    table.appendChild(el('thead')).appendChild(head);
    const body = el('tbody');
    body.id = 'snapshotRows';
    list.forEach(function (s) {
      const row = el('tr', 'snapshot-row');
      row.setAttribute('data-name', s.name);
      row.appendChild(el('td', 'snapshot-when', whenText(s.at)));
      row.appendChild(el('td', 'snapshot-why', s.why));
      row.appendChild(el('td', 'snapshot-size', sizeText(s.size)));
      row.appendChild(el('td', 'snapshot-counts', countsText(s.counts)));
      const actions = el('div', 'snapshot-actions');
      actions.appendChild(
        button('👁 Open read-only', 'btn-outline', function (b) {
          openReadOnly(s, b);
        }),
      );
      actions.appendChild(
        button('♻️ Restore this copy', 'btn-outline', function (b) {
          askRestore(s, b);
        }),
      );
      actions.appendChild(
        button('📥 Save as backup file', 'btn-outline', function (b) {
          saveAsBackup(s, b);
        }),
      );
      row.appendChild(el('td')).appendChild(actions);
      body.appendChild(row);
    });
    table.appendChild(body);
    box.appendChild(table);
  }

  function loadList() {
    return listSnapshots().then(drawList, function (err) {
      console.error('Snapshots:', err);
      $('snapshotList').textContent = 'The snapshots could not be listed: ' + errorMessage(err);
      showToast('❌ The snapshots could not be listed: ' + errorMessage(err), 'error', 6000);
    });
  }

  // ---- the three actions

  function openReadOnly(s, b) {
    if (acting.isBusy()) return;
    return acting.run(b, '⏳ Opening...', function () {
      // copy-banner.js's openSnapshotReadOnly: the label names the copy's time in the page's zone
      return window.openSnapshotReadOnly(s.name).then(
        function () {
          window.location.href = 'index.html';
          return new Promise(function () {}); // the page is leaving
        },
        function (err) {
          console.error('Open read-only:', err);
          showToast('❌ The copy could not be opened: ' + errorMessage(err), 'error', 6000);
        },
      );
    });
  }

  function reloadAll() {
    return Promise.all([window.loadSummary ? window.loadSummary() : null, loadList()]);
  }

  function runRestore(s, b) {
    return acting.run(b, '⏳ Restoring...', function () {
      return restoreSnapshot(s.name, utcOffsetMinutes()).then(
        function (answer) {
          window.undoToast('✅ The copy of ' + whenText(s.at) + ' has been restored', answer, {
            guard: acting,
            reload: reloadAll,
          });
          return reloadAll();
        },
        function (err) {
          console.error('Restore of a snapshot:', err);
          showToast('❌ The copy could not be restored: ' + errorMessage(err), 'error', 6000);
        },
      );
    });
  }

  function askRestore(s, b) {
    if (acting.isBusy()) return;
    showConfirm(
      [
        '♻️ ',
        { bold: 'Restore the copy of ' + whenText(s.at) + '?' },
        '\n' + s.why + '\n\nThe records will be put back as they were then: ' + countsText(s.counts) + '.',
        { note: 'A snapshot of the records as they are now is taken first, so this can be undone.' },
      ],
      function () {
        runRestore(s, b);
      },
      'Restore this copy',
    );
  }

  function saveAsBackup(s, b) {
    if (acting.isBusy()) return;
    let jobId = null;
    return acting.run(b, '⏳ Saving...', function () {
      return snapshotExportStart(s.name)
        .then(function (started) {
          jobId = started.jobId;
          return followJob('backupJobStatus', jobId);
        })
        .then(
          function (result) {
            window.backupView.download(jobId, result.fileName);
            jobId = null; // handed out: the engine lets it go after the download
            showToast('✅ The copy of ' + whenText(s.at) + ' has been saved as a backup file', 'success');
          },
          function (err) {
            console.error('Snapshot export:', err);
            showToast('❌ The backup file could not be written: ' + errorMessage(err), 'error', 6000);
            if (jobId) window.backupDiscard(jobId).catch(function () {});
          },
        );
    });
  }

  // ---- the second folder

  function drawFolder(status) {
    const box = $('secondFolderStatus');
    box.textContent = '';
    $('secondFolderPath').value = status.folder || '';
    if (!status.folder) {
      box.appendChild(
        el('div', '', 'No second folder is set: the snapshots are kept in the data folder only.'),
      );
    } else {
      box.appendChild(el('div', '', 'Copies go to: ' + status.folder));
      box.appendChild(
        el(
          'div',
          'second-folder-last',
          status.lastCopyAt
            ? 'Last copy: ' +
                whenText(status.lastCopyAt) +
                (status.daysAgo === 0 ? ' (today)' : ' (' + counted(status.daysAgo, 'day', 'days') + ' ago)')
            : 'No copy made there yet.',
        ),
      );
    }
    [status.warning, status.problem, status.snapshotProblem].forEach(function (t) {
      if (t) box.appendChild(el('div', 'hint-box', '⚠️ ' + t));
    });
  }

  function loadFolder() {
    return secondFolderStatus(todayLocalDate()).then(drawFolder, function (err) {
      console.error('Second folder:', err);
      showToast('❌ The second folder could not be read: ' + errorMessage(err), 'error', 6000);
    });
  }

  function setFolder(path, b, done) {
    if (settingFolder.isBusy()) return;
    return settingFolder.run(b, '⏳ Saving...', function () {
      return setSecondFolder(path, todayLocalDate()).then(
        function (status) {
          drawFolder(status);
          showToast(done(status), 'success', 5000);
        },
        function (err) {
          showToast('❌ The second folder could not be set: ' + errorMessage(err), 'error', 6000);
        },
      );
    });
  }

  $('saveSecondFolder').addEventListener('click', function () {
    const path = $('secondFolderPath').value.trim();
    if (!path) {
      showToast('Type the full path of the second folder', 'error');
      $('secondFolderPath').focus();
      return;
    }
    setFolder(path, $('saveSecondFolder'), function (status) {
      return "✅ Second folder saved. Today's snapshot is copied to " + status.folder + ' in the background.';
    });
  });
  $('clearSecondFolder').addEventListener('click', function () {
    setFolder('', $('clearSecondFolder'), function () {
      return 'The snapshots are no longer copied to a second folder';
    });
  });
  $('refreshSnapshots').addEventListener('click', function () {
    loadList();
    loadFolder();
  });

  window.snapshotList = {
    load: function () {
      return Promise.all([loadList(), loadFolder()]);
    },
  };
})();
