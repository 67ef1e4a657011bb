// The read-only view of a copy of the school (a snapshot, a backup file): while one is open instead
// of the live records, every page names it in a banner at its foot with the way back. Needs
// door.js, format.js, page-tools.js and messages.js first; frame.js's start-up calls
// showCopyBanner(storeInfo) on every page. Offers openSnapshotReadOnly(name),
// openBackupReadOnly(uploadId) and closeReadOnlyCopy() as commands.
(function () {
  'use strict';

  window.defineCommands(['openBackupReadOnly', 'closeReadOnlyCopy']);
  // The snapshot's moment is named in the page's own zone.
  window.openSnapshotReadOnly = function (name) {
    return window.invoke('openSnapshotReadOnly', [name, window.utcOffsetMinutes()]);
  };

  const el = window.makeElement;

  function backToLive(button) {
    button.disabled = true;
    return window.closeReadOnlyCopy().then(
      function () {
        window.location.reload();
      },
      function (err) {
        button.disabled = false;
        showToast('Could not go back to the live records: ' + errorMessage(err), 'error', 6000);
      },
    );
  }

  function showCopyBanner(info) {
    const copy = info && info.copy;
    if (!copy || document.getElementById('copyBanner')) return;
    const banner = el('div', 'copy-banner');
    banner.id = 'copyBanner';
    banner.setAttribute('role', 'status');
    const text = el('div', 'copy-banner-text');
    text.appendChild(el('strong', '', '👁 Read-only copy: '));
    text.appendChild(el('span', 'copy-banner-label', copy.label));
    text.appendChild(el('span', 'copy-banner-note', 'Nothing can be changed while it is open.'));
    const back = el('button', 'btn copy-banner-back', '⬅ Back to the live records');
    back.type = 'button';
    back.addEventListener('click', function () {
      backToLive(back);
    });
    banner.appendChild(text);
    banner.appendChild(back);
    document.body.appendChild(banner);
    document.body.classList.add('viewing-copy');
  }

  window.showCopyBanner = showCopyBanner;
})();
