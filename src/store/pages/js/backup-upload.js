// Carrying a chosen backup file to the engine: one stream of bytes in the browser, the host's own
// read of the file in the desktop program, and text pieces through the door where neither can be
// had. uploadBackupFile(file, uploadId, onRead) settles once the engine has every byte; onRead
// (received, size) hears how far it has come.
(function () {
  'use strict';

  window.defineCommands(['restoreUploadChunk', 'restoreUploadStatus']);

  // Pieces of a file travel through the door as text of about this many bytes.
  const PIECE_BYTES = 4 * 1024 * 1024;
  const POLL_MS = 120;

  // Shows how far an upload has come, asking the engine now and then, until `carried` settles.
  function followUpload(uploadId, size, carried, onRead) {
    let done = false;
    function poll() {
      if (done) return;
      window.restoreUploadStatus(uploadId).then(
        function (s) {
          if (done) return;
          onRead(s.received, size);
          setTimeout(poll, POLL_MS);
        },
        function () {},
      );
    }
    setTimeout(poll, POLL_MS);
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
  function streamFile(file, uploadId, onRead) {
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
    return followUpload(uploadId, file.size, sent, onRead);
  }

  // In the desktop program the host reads a file that the user chose or dropped itself; it answers
  // false for a file it was not handed, which then goes in pieces.
  function hostReadFile(file, uploadId, onRead) {
    const read = window.invoke('read_chosen_file', [
      { uploadId: uploadId, name: file.name, size: file.size },
    ]);
    return followUpload(uploadId, file.size, read, onRead);
  }

  // Inside the desktop program without a path for the file: it goes to the engine in pieces of
  // text, read one at a time, so that a large file neither freezes the window nor sits in memory
  // whole.
  function uploadPieces(file, uploadId, onRead) {
    const decoder = new TextDecoder('utf-8');
    function piece(at) {
      if (at >= file.size) {
        const rest = decoder.decode();
        return rest ? window.restoreUploadChunk(uploadId, rest) : Promise.resolve();
      }
      const end = Math.min(at + PIECE_BYTES, file.size);
      return file
        .slice(at, end)
        .arrayBuffer()
        .then(function (bytes) {
          return window.restoreUploadChunk(uploadId, decoder.decode(bytes, { stream: true }));
        })
        .then(function () {
          onRead(end, file.size);
          return piece(end);
        });
    }
    return piece(0);
  }

  function uploadBackupFile(file, uploadId, onRead) {
    if (!window.isDesktopHost()) return streamFile(file, uploadId, onRead);
    return hostReadFile(file, uploadId, onRead).then(function (read) {
      if (!read) return uploadPieces(file, uploadId, onRead);
    });
  }

  window.uploadBackupFile = uploadBackupFile;
})();
