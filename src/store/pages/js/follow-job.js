// One way to follow an engine job (a backup, a restore, an import, a promotion). Every job's status
// command answers one shape: {state: 'running' | 'done' | 'failed', seen, result | error} with its
// progress (counted: done, total, name; or a log: the events not seen yet), and waits for news
// before it answers, so the next question goes at once. Needs door.js first.
(function () {
  'use strict';

  // followJob(statusCommand, jobId, onProgress): onProgress(status) hears every answer while the
  // job runs and its last one; the promise settles with the job's result, or fails with its error.
  function followJob(statusCommand, jobId, onProgress) {
    let seen = 0;
    return new Promise(function (resolve, reject) {
      function ask() {
        window[statusCommand](jobId, seen).then(function (status) {
          seen = status.seen;
          if (onProgress) onProgress(status);
          if (status.state === 'running') ask();
          else if (status.state === 'done') resolve(status.result);
          else reject(new Error(status.error || 'The job failed'));
        }, reject);
      }
      ask();
    });
  }

  window.followJob = followJob;
})();
