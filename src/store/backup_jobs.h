#pragma once

#include "../common/json.h"
#include "jobs.h"
#include "record_store.h"
#include "restore.h"
#include "write_bar.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// Backup files run to hundreds of megabytes, so they never travel through the door whole: an
// upload is written into a file of the data folder as it arrives (one stream of bytes from the
// browser or the host's own read of the chosen file; text pieces through the door where neither
// can be had), and an export is written to such a file, which is handed out whole. Export and restore run as
// jobs (see jobs.h) that keep a log of events.
class BackupJobs {
  public:
    // dataDir: where the work files go (a folder of their own, emptied here); dbPath: the store;
    // writeBar: raised from the moment a restore is started until its transaction has ended.
    BackupJobs(std::string dataDir, std::string dbPath, WriteBar& writeBar);
    BackupJobs(const BackupJobs&) = delete;
    BackupJobs& operator=(const BackupJobs&) = delete;

    // Uploads: begin (the file's name and size in bytes), append text in order, finish. Finishing
    // checks the file and answers what the page shows of it; a refused file is dropped, and the
    // last accepted one stays, so the page can still restore it.
    std::string beginUpload(const std::string& fileName, double size);
    void appendUpload(const std::string& uploadId, std::string_view text);
    Json finishUpload(const std::string& uploadId);
    // How many bytes of an unfinished upload have arrived: {"received", "size"}.
    Json uploadStatus(const std::string& uploadId);
    // Forgets an upload that did not arrive whole; the last accepted file stays.
    void dropUpload(const std::string& uploadId);

    // Exports the stores of the live file, or of the store file at `fromPath` (a snapshot, a copy
    // being looked at).
    std::string startExport(std::vector<std::string> stores, std::string exportedAt,
                            std::string fromPath = {});
    // A restore first takes a snapshot "Before restore (Replace All)" or "(Merge)" in snapshotsDir on
    // its own connection (a failed one stops it, nothing changed), then keeps itself as the newest
    // action, so that it can be undone; its result carries {undo}. `at` is the moment it starts.
    std::string startRestore(const std::string& uploadId, RestoreMode mode, std::string snapshotsDir,
                             std::chrono::system_clock::time_point at);

    // Restores the accepted upload, as Replace All, into `store` (a work store of the read-only
    // view), here and now; answers the file's name as it was chosen.
    std::string restoreUploadInto(const std::string& uploadId, RecordStore& store);

    // For tests: called on a restore's thread before it reads the file or touches the store, so
    // that a test can hold it there.
    void setRestoreStartHook(std::function<void()> hook) { restoreStartHook_ = std::move(hook); }

    // The jobs' status with their events after the first `seen` (see Jobs::status).
    Json status(const std::string& jobId, std::size_t seen) { return jobs_.status(jobId, seen); }

    // A piece of a finished export, never cut inside a character: {"text", "next", "size"}.
    Json exportPiece(const std::string& jobId, std::uint64_t offset);

    // The file of a finished export, to be handed out whole; `hold` keeps it on disk while it is
    // read, even when the job is discarded meanwhile.
    struct ExportFile {
        std::string path;
        std::string fileName;
        std::uint64_t size = 0;
        std::shared_ptr<const void> hold;
    };
    ExportFile exportFile(const std::string& jobId);

    // Forgets a job and deletes its file.
    void discard(const std::string& jobId) { jobs_.discard(jobId); }

    static constexpr std::uint64_t kMaxUpload = std::uint64_t(1) << 30;
    static constexpr std::size_t kPieceSize = std::size_t(4) << 20;

  private:
    struct WorkFile;
    struct Upload;

    std::shared_ptr<Upload> findUpload(const std::string& id);
    std::shared_ptr<WorkFile> newFile(const std::string& kind, const std::string& id);
    std::shared_ptr<const WorkFile> exportedFile(const std::string& jobId);

    std::string workDir_;
    std::string dbPath_;
    WriteBar& writeBar_;
    std::function<void()> restoreStartHook_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Upload>> uploads_;
    std::string acceptedUpload_;
    Jobs jobs_{"backup", Jobs::Tells::Events}; // last: its jobs end before the rest goes
};

} // namespace sorvint
