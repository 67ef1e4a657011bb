// The backup page: the store summary, the export, the restore and the full reset. The engine writes,
// reads, checks and restores the backup file; this page picks the file, has it carried to the engine
// (one stream of bytes in the browser, text pieces through the door where nothing else can), follows
// the engine's jobs and shows their progress and log. A finished export is downloaded from the
// address that hands out its file.
(function () {
  'use strict';

  defineCommands([
    'backupSummary',
    'backupExportStart',
    'backupJobStatus',
    'backupDiscard',
    'restoreUploadBegin',
    'restoreUploadChunk',
    'restoreUploadStatus',
    'restoreUploadFinish',
    'restoreRun',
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

  // Pieces of a file travel through the door as text of about this many bytes.
  const PIECE_BYTES = 4 * 1024 * 1024;
  const POLL_MS = 60;

  let pending = null; // the accepted backup file: { uploadId, name, size }
  let reading = false;
  let restoring = false;
  let exporting = false;
  let resetting = false;

  function $(id) {
    return document.getElementById(id);
  }

  function show(id, visible) {
    $(id).classList.toggle('hidden', !visible);
  }

  function setBar(id, percent) {
    $(id).style.width = Math.round(percent) + '%';
  }

  function formatFileSize(bytes) {
    if (bytes < 1024) return bytes + ' B';
    if (bytes < 1048576) return (bytes / 1024).toFixed(1) + ' KB';
    return (bytes / 1048576).toFixed(2) + ' MB';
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

  function loadSummary() {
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

  // ---- jobs

  // Follows an engine job until it ends: onEvent sees each of its events once, in order.
  function followJob(jobId, onEvent) {
    let seen = 0;
    return new Promise(function (resolve, reject) {
      function poll() {
        backupJobStatus(jobId, seen).then(function (status) {
          status.events.forEach(function (event) {
            seen += 1;
            onEvent(event);
          });
          if (status.state === 'running') setTimeout(poll, POLL_MS);
          else if (status.state === 'done') resolve(status.result);
          else reject(new Error(status.error || 'The job failed'));
        }, reject);
      }
      poll();
    });
  }

  // ---- export

  function exportButtonReady() {
    const btn = $('exportBtn');
    btn.disabled = false;
    btn.textContent = '📥 Download Backup File';
  }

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

  function startExport() {
    if (exporting) return;
    const btn = $('exportBtn');
    btn.disabled = true;
    btn.textContent = '⏳ Preparing...';
    const groups = Array.prototype.map.call(
      document.querySelectorAll('#includeList input:checked'),
      function (box) {
        return box.value;
      },
    );
    if (groups.length === 0) {
      showToast('Select something for backup', 'error');
      exportButtonReady();
      return;
    }
    exporting = true;
    show('exportProgress', true);
    $('exportLabel').textContent = 'Preparing...';
    setBar('exportBar', 0);
    let jobId = null;
    backupExportStart(groups)
      .then(function (started) {
        jobId = started.jobId;
        return followJob(jobId, function (event) {
          $('exportLabel').textContent = 'Exporting: ' + event.store + '...';
          setBar('exportBar', ((event.index + 1) / event.total) * 100);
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
          setTimeout(function () {
            show('exportProgress', false);
            setBar('exportBar', 0);
            exportButtonReady();
            exporting = false;
          }, 1500);
        },
        function (err) {
          console.error('Backup failed:', err);
          showToast('❌ Backup failed, no file was written: ' + err.message, 'error', 6000);
          show('exportProgress', false);
          setBar('exportBar', 0);
          exportButtonReady();
          exporting = false;
        },
      )
      .then(function () {
        if (jobId) backupDiscard(jobId).catch(function () {});
      });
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

  // Shows how far an upload has come, asking the engine now and then, until `carried` settles.
  function followUpload(uploadId, size, carried) {
    let done = false;
    function poll() {
      if (done) return;
      restoreUploadStatus(uploadId).then(
        function (s) {
          if (done) return;
          showReadProgress(s.received, size);
          setTimeout(poll, POLL_MS * 2);
        },
        function () {},
      );
    }
    setTimeout(poll, POLL_MS * 2);
    return carried.then(
      function (value) {
        done = true;
        return value;
      },
      function (err) {
        done = true;
        throw err;
      },
    );
  }

  // In the browser the file itself is the body of one request, which the server writes to the
  // engine's work file as it arrives.
  function streamFile(file, uploadId) {
    const sent = fetch('api/backup-upload/' + encodeURIComponent(uploadId), {
      method: 'POST',
      credentials: 'same-origin',
      headers: { 'Content-Type': 'application/octet-stream' },
      body: file,
    }).then(
      function (response) {
        return response.text().then(function (text) {
          let answer = null;
          try {
            answer = JSON.parse(text);
          } catch (e) {
            answer = null;
          }
          if (!response.ok || !answer || answer.error !== undefined) {
            throw new Error(
              answer && answer.error !== undefined
                ? String(answer.error)
                : 'The backup file could not be read (HTTP ' + response.status + ')',
            );
          }
        });
      },
      function () {
        throw new Error(
          'The backup file could not be read to its end (was it changed or moved?); nothing was changed: choose it again',
        );
      },
    );
    return followUpload(uploadId, file.size, sent);
  }

  // In the desktop program the host reads a file that the user chose or dropped itself; it answers
  // false for a file it was not handed, which then goes in pieces.
  function hostReadFile(file, uploadId) {
    const read = invoke('read_chosen_file', [{ uploadId: uploadId, name: file.name, size: file.size }]);
    return followUpload(uploadId, file.size, read);
  }

  // Inside the desktop program without a path for the file: it goes to the engine in pieces of
  // text, read one at a time, so that a large file neither freezes the window nor sits in memory
  // whole.
  function uploadPieces(file, uploadId) {
    const decoder = new TextDecoder('utf-8');
    function piece(at) {
      if (at >= file.size) {
        const rest = decoder.decode();
        return rest ? restoreUploadChunk(uploadId, rest) : Promise.resolve();
      }
      const end = Math.min(at + PIECE_BYTES, file.size);
      return file
        .slice(at, end)
        .arrayBuffer()
        .then(function (bytes) {
          return restoreUploadChunk(uploadId, decoder.decode(bytes, { stream: true }));
        })
        .then(function () {
          showReadProgress(end, file.size);
          return piece(end);
        });
    }
    return piece(0);
  }

  function uploadFile(file, uploadId) {
    if (!isDesktopHost()) return streamFile(file, uploadId);
    return hostReadFile(file, uploadId).then(function (read) {
      if (!read) return uploadPieces(file, uploadId);
    });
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
    if (reading || restoring) {
      showToast('Please wait until the current file is finished.', 'info');
      return;
    }
    reading = true;
    const hint = $('dropHint');
    hint.textContent = 'Reading the file... 0%';
    restoreUploadBegin(file.name, file.size)
      .then(function (uploadId) {
        return uploadFile(file, uploadId).then(function () {
          hint.textContent = 'Checking the file...';
          return restoreUploadFinish(uploadId);
        });
      })
      .then(
        function (info) {
          pending = { uploadId: info.uploadId, name: file.name, size: file.size };
          showFileInfo(file, info);
          $('restoreBtn').disabled = false;
          showToast('The backup file has been loaded! Press the button to restore.', 'info');
        },
        function (err) {
          console.error('Backup file:', err);
          showToast(err.message, 'error');
        },
      )
      .then(function () {
        reading = false;
        hint.textContent = 'Click here and select the file (.json)';
      });
  }

  // ---- restore

  function startRestore() {
    if (!pending || restoring) return;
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

  function executeRestore(mode) {
    if (!pending || restoring) return;
    restoring = true;
    const replace = mode === 'replace';
    const btn = $('restoreBtn');
    btn.disabled = true;
    show('restoreProgress', true);
    show('restoreLog', true);
    $('restoreLog').textContent = '';
    $('restoreLabel').textContent = 'Restoring...';
    setBar('restoreBar', 0);
    logLine('▶ Restore Start...');
    logLine('▶ Mode: ' + (replace ? 'Replace All' : 'Merge'));
    if (replace) logLine('🗑 Existing data is being cleared...');

    function onEvent(e) {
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
    }

    restoreRun(pending.uploadId, mode)
      .then(function (jobId) {
        return followJob(jobId, onEvent);
      })
      .then(
        function (result) {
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
            showToast('✅ Restore complete! ' + result.written + ' records restored.', 'success');
          }
        },
        function (err) {
          console.error('Restore failed:', err);
          $('restoreLabel').textContent = 'Restore failed';
          logLine('');
          logLine('❌ Restore failed: ' + err.message);
          logLine('Nothing was changed: the data is as it was before the restore.');
          showToast('❌ Restore failed, nothing was changed: ' + err.message, 'error', 6000);
        },
      )
      .then(function () {
        restoring = false;
        btn.disabled = false;
        btn.textContent = '🔄 Restore Data';
        return loadSummary();
      });
  }

  // ---- full reset

  function resetAllData() {
    if (resetting) return;
    showConfirm(
      [
        '⚠️ ',
        { bold: 'ALL DATA WILL BE DELETED' },
        '\n\nStudents, marks, fees, transport — Everything will be permanently deleted.\n\nHave you taken a backup before?',
      ],
      function () {
        showConfirm(
          ['🚨 ', { bold: 'Last chance!' }, '\nThis action cannot be undone. Are you sure?'],
          function () {
            if (resetting) return;
            resetting = true;
            $('resetBtn').disabled = true;
            resetAllStores().then(
              function () {
                showToast('All the data has been deleted. The app will start fresh.', 'success');
                setTimeout(function () {
                  window.location.href = 'school-setup.html';
                }, 1800);
              },
              function (err) {
                console.error('Full reset:', err);
                showToast('❌ The data could not be deleted: ' + err.message, 'error', 6000);
                resetting = false;
                $('resetBtn').disabled = false;
              },
            );
          },
          'Delete all the data',
        );
      },
      'Delete all the data',
    );
  }

  window.loadSummary = loadSummary;
  window.startExport = startExport;
  window.onDragOver = onDragOver;
  window.onDragLeave = onDragLeave;
  window.onDrop = onDrop;
  window.onFileSelected = onFileSelected;
  window.readRestoreFile = readRestoreFile;
  window.formatFileSize = formatFileSize;
  window.startRestore = startRestore;
  window.executeRestore = executeRestore;
  window.resetAllData = resetAllData;

  $('refreshSummary').addEventListener('click', loadSummary);
  $('exportBtn').addEventListener('click', startExport);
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
  $('resetBtn').addEventListener('click', resetAllData);

  startPage(loadSummary);
})();
