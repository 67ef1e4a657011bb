#include "../common/iso_moment.h"
#include "../common/record_id.h"
#include "../store/backup_file.h"
#include "../store/backup_jobs.h"
#include "../store/restore.h"
#include "../store/risky_steps.h"
#include "dispatcher.h"

namespace sorvint {

void registerBackupCommands(Dispatcher& d) {
    BackupJobs* jobs = &d.engine().backupJobs();

    // backupSummary() → {store: count}; see restore.h
    d.addRead("backupSummary", [](Engine& e, const Args&) { return storeSummary(e.store()); });
    // resetAllStores() → {undo}; see restore.h, risky_steps.h
    d.addWrite("resetAllStores", [](Engine& e, const Args&) {
        // Writes that arrive meanwhile are refused rather than queued behind it.
        WriteBar::Scope bar(e.writeBar());
        return Json{{"undo", undoJson(resetAllDataKept(e.store(), e.snapshotsDir(), e.now()))}};
    });

    // Export: start with the keys of the ticked groups, follow the job, fetch the file in pieces.
    // backupExportStart(groups) → {jobId, stores}; see backup_file.h, backup_jobs.h
    d.addRead("backupExportStart", [jobs](Engine& e, const Args& a) {
        std::vector<std::string> groups;
        for (const auto& g : a.array(0, "groups")) {
            if (!g.is_string())
                a.refuse("groups must be texts");
            groups.push_back(g.get<std::string>());
        }
        auto stores = backupStoresOf(groups);
        if (stores.empty())
            throw RefusedError("Select something for backup");
        // The records this command reads: a copy's while one is looked at, else the live ones.
        return Json{{"jobId", jobs->startExport(stores, isoMoment(e.now()), e.store().path())},
                    {"stores", stores}};
    });
    // backupExportPiece(jobId, offset) → the next piece of the file; see backup_jobs.h
    d.addRead("backupExportPiece", [jobs](Engine&, const Args& a) {
        const auto offset = a.whole(1, "offset", 0, kMaxRecordId);
        return jobs->exportPiece(a.text(0, "jobId"), static_cast<std::uint64_t>(offset));
    });
    // backupJobStatus(jobId, seen) → the job's state and events after `seen`; see backup_jobs.h
    d.addRead("backupJobStatus", [jobs](Engine&, const Args& a) {
        const auto seen = a.has(1) ? a.whole(1, "seen", 0, kMaxRecordId) : 0;
        return jobs->status(a.text(0, "jobId"), static_cast<std::size_t>(seen));
    });
    // backupDiscard(jobId) → null; see backup_jobs.h
    d.addRead("backupDiscard", [jobs](Engine&, const Args& a) {
        jobs->discard(a.text(0, "jobId"));
        return Json(nullptr);
    });

    // Restore: the file arrives (as one stream of bytes beside the door, or in pieces of text through
    // it), is checked, then restored by a job.
    // restoreUploadBegin(fileName, size) → uploadId; see backup_jobs.h
    d.addRead("restoreUploadBegin", [jobs](Engine&, const Args& a) {
        return Json(jobs->beginUpload(a.text(0, "fileName"), a.number(1, "size")));
    });
    // restoreUploadChunk(uploadId, text) → null; see backup_jobs.h
    d.addRead("restoreUploadChunk", [jobs](Engine&, const Args& a) {
        const Json& text = a.value(1, "text"); // read in place: a piece can be large
        if (!text.is_string())
            a.refuse("text must be a text");
        jobs->appendUpload(a.text(0, "uploadId"), text.get_ref<const std::string&>());
        return Json(nullptr);
    });
    // restoreUploadStatus(uploadId) → {received, size}; see backup_jobs.h
    d.addRead("restoreUploadStatus",
              [jobs](Engine&, const Args& a) { return jobs->uploadStatus(a.text(0, "uploadId")); });
    // restoreUploadFinish(uploadId) → the checked file's summary; see backup_jobs.h
    d.addRead("restoreUploadFinish",
              [jobs](Engine&, const Args& a) { return jobs->finishUpload(a.text(0, "uploadId")); });
    // restoreRun(uploadId, mode) → jobId; see backup_jobs.h, restore.h
    d.addWrite("restoreRun", [jobs](Engine& e, const Args& a) {
        e.store().requireWritable(); // the job writes through a connection of its own
        std::string mode = a.text(1, "mode");
        if (mode != "merge" && mode != "replace")
            a.refuse("mode must be merge or replace");
        return Json(jobs->startRestore(a.text(0, "uploadId"),
                                       mode == "merge" ? RestoreMode::Merge : RestoreMode::Replace,
                                       e.snapshotsDir(), e.now()));
    });
}

} // namespace sorvint
