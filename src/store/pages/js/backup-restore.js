// The backup page's restore: choosing a file, which the engine reads and checks, then the restore
// job with its progress and log. Needs backup-upload.js, follow-job.js and backup-data.js first.
(function () {
  'use strict';

  window.defineCommands(['restoreUploadBegin', 'restoreUploadFinish', 'restoreRun', 'backupJobStatus']);

  const view = window.backupView;
  const show = view.show;
  const setBar = view.setBar;
  function $(id) {
    return document.getElementById(id);
  }

  let pending = null; // the accepted backup file: { uploadId, name, size }
  const reading = saveGuard(); // one file at a time
  const restoring = saveGuard(); // one restore at a time

  function formatFileSize(bytes) {
    if (bytes < 1024) return bytes + ' B';
    if (bytes < 1048576) return (bytes / 1024).toFixed(1) + ' KB';
    return (bytes / 1048576).toFixed(2) + ' MB';
  }

  // ---- choosing a file

  function onDragOver(e) {
    e.preventDefault();
    $('dropZone').classList.add('drag-over');
  }

  function onDragLeave() {
    $('dropZone').classList.remove('drag-over');
  }

  function onDrop(e) {
    e.preventDefault();
    $('dropZone').classList.remove('drag-over');
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (file) readRestoreFile(file);
  }

  function onFileSelected(e) {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) readRestoreFile(file);
  }

  function showReadProgress(received, size) {
    $('dropHint').textContent =
      'Reading the file... ' + (size > 0 ? Math.round((received / size) * 100) : 100) + '%';
  }

  function showFileInfo(file, info) {
    $('infoFile').textContent = file.name;
    $('infoSize').textContent = formatFileSize(file.size);
    let when = '—';
    if (info.exportedAt !== null && info.exportedAt !== undefined && info.exportedAt !== '') {
      const moment = new Date(info.exportedAt);
      when = isNaN(moment.getTime()) ? String(info.exportedAt) : moment.toLocaleString('en-IN');
    }
    $('infoDate').textContent = when;
    $('infoSchool').textContent =
      info.school !== null && info.school !== undefined && info.school !== '' ? String(info.school) : '—';
    $('infoRecords').textContent = info.records + ' records (' + info.stores + ' stores)';
    show('fileInfo', true);
    show('modeBox', true);
  }

  function readRestoreFile(file) {
    if (!/\.json$/.test(file.name)) {
      showToast('Select only the .json file', 'error');
      return;
    }
    if (reading.isBusy() || restoring.isBusy()) {
      showToast('Please wait until the current file is finished.', 'info');
      return;
    }
    const hint = $('dropHint');
    hint.textContent = 'Reading the file... 0%';
    reading.run(null, null, function () {
      return window
        .restoreUploadBegin(file.name, file.size)
        .then(function (uploadId) {
          return window.uploadBackupFile(file, uploadId, showReadProgress).then(function () {
            hint.textContent = 'Checking the file...';
            return window.restoreUploadFinish(uploadId);
          });
        })
        .then(
          function (info) {
            pending = { uploadId: info.uploadId, name: file.name, size: file.size };
            showFileInfo(file, info);
            $('restoreBtn').disabled = false;
            $('viewBackupBtn').disabled = false;
            showToast('The backup file has been loaded! Press the button to restore.', 'info');
          },
          function (err) {
            console.error('Backup file:', err);
            showToast(err.message, 'error');
          },
        )
        .then(function () {
          hint.textContent = 'Click here and select the file (.json)';
        });
    });
  }

  // ---- restore

  function startRestore() {
    if (!pending || restoring.isBusy()) return;
    const mode = document.querySelector('input[name="restoreMode"]:checked').value;
    const message =
      mode === 'replace'
        ? [
            'All existing data will be deleted and replaced from the backup. ',
            { bold: 'This cannot be undone!' },
            ' Continue?',
          ]
        : 'Backup data will get merged into the existing data. Continue?';
    showConfirm(
      message,
      function () {
        executeRestore(mode);
      },
      mode === 'replace' ? 'Replace All' : 'Merge',
    );
  }

  function logLine(text) {
    const log = $('restoreLog');
    const line = document.createElement('div');
    line.textContent = text === '' ? '\u00a0' : text;
    log.appendChild(line);
    log.scrollTop = log.scrollHeight;
  }

  // The restore job's events, drawn as they come.
  function restoreEvents(replace) {
    return function (e) {
      if (e.event === 'clearing') {
        $('restoreLabel').textContent = 'Clearing: ' + e.store + '...';
        setBar('restoreBar', ((e.index + 1) / e.total) * 30);
      } else if (e.event === 'cleared') {
        logLine('✅ Existing data cleared');
      } else if (e.event === 'storeStarted') {
        const part = (e.index + 1) / e.total;
        $('restoreLabel').textContent = 'Restoring: ' + e.store + '...';
        setBar('restoreBar', replace ? 30 + part * 70 : part * 100);
      } else if (e.event === 'storeDone') {
        if (e.skipped) logLine('⏭ ' + e.store + ': skip (0 records)');
        else
          logLine(
            '✅ ' +
              e.store +
              ': ' +
              e.written +
              ' records restored' +
              (e.failed ? ' (' + e.failed + ' errors)' : ''),
          );
      }
    };
  }

  function restored(result) {
    setBar('restoreBar', 100);
    $('restoreLabel').textContent = 'Complete!';
    logLine('');
    logLine('✅ Restore complete! Total: ' + result.written + ' records');
    if (result.failed) {
      logLine('⚠️ ' + result.failed + ' An error occurred in the records');
      showToast(
        '⚠️ Restore complete with errors: ' +
          result.written +
          ' records restored, ' +
          result.failed +
          ' could not be restored.',
        'warning',
        5000,
      );
    } else {
      // Not waited for: its "↩ Undo" reads the page again once done.
      window.undoToast(
        '✅ Restore complete! ' + result.written + ' records restored.',
        result,
        window.lastActionUndo,
      );
    }
  }

  function notRestored(err) {
    console.error('Restore failed:', err);
    $('restoreLabel').textContent = 'Restore failed';
    logLine('');
    logLine('❌ Restore failed: ' + err.message);
    logLine('Nothing was changed: the data is as it was before the restore.');
    showToast('❌ Restore failed, nothing was changed: ' + err.message, 'error', 6000);
  }

  function executeRestore(mode) {
    if (!pending || restoring.isBusy()) return;
    const replace = mode === 'replace';
    const uploadId = pending.uploadId;
    const onEvent = restoreEvents(replace);
    return restoring
      .run($('restoreBtn'), null, function () {
        show('restoreProgress', true);
        show('restoreLog', true);
        $('restoreLog').textContent = '';
        $('restoreLabel').textContent = 'Restoring...';
        setBar('restoreBar', 0);
        logLine('▶ Restore Start...');
        logLine('▶ Mode: ' + (replace ? 'Replace All' : 'Merge'));
        if (replace) logLine('🗑 Existing data is being cleared...');
        return window
          .restoreRun(uploadId, mode)
          .then(function (jobId) {
            return followJob('backupJobStatus', jobId, function (status) {
              status.events.forEach(onEvent);
            });
          })
          .then(restored, notRestored);
      })
      .then(window.loadSummary);
  }

  // ---- looking into the file without restoring it

  // The chosen file opens read-only in place of the live records: every page then shows it, from
  // the dashboard on. A file the restore refuses never gets here (its reading said why).
  function openBackupCopy() {
    if (!pending || restoring.isBusy()) return;
    const uploadId = pending.uploadId;
    return restoring.run($('viewBackupBtn'), 'Opening...', function () {
      return window.openBackupReadOnly(uploadId).then(
        function () {
          window.location.href = 'index.html';
        },
        function (err) {
          console.error('Read-only copy:', err);
          showToast('The backup file could not be opened: ' + errorMessage(err), 'error', 6000);
        },
      );
    });
  }

  window.onDragOver = onDragOver;
  window.onDragLeave = onDragLeave;
  window.onDrop = onDrop;
  window.onFileSelected = onFileSelected;
  window.readRestoreFile = readRestoreFile;
  window.formatFileSize = formatFileSize;
  window.startRestore = startRestore;
  window.executeRestore = executeRestore;

  const zone = $('dropZone');
  zone.addEventListener('click', function () {
    $('fileInput').click();
  });
  zone.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      $('fileInput').click();
    }
  });
  zone.addEventListener('dragover', onDragOver);
  zone.addEventListener('dragleave', onDragLeave);
  zone.addEventListener('drop', onDrop);
  $('fileInput').addEventListener('change', onFileSelected);
  $('restoreBtn').addEventListener('click', startRestore);
  $('viewBackupBtn').addEventListener('click', openBackupCopy);
})();
