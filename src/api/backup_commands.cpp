#include "../common/iso_moment.h"
#include "../store/backup_file.h"
#include "../store/backup_jobs.h"
#include "../store/restore.h"
#include "dispatcher.h"

namespace sorvint {

void registerBackupCommands(Dispatcher& d) {
    BackupJobs* jobs = &d.engine().backupJobs();

    d.addRead("backupSummary", [](Engine& e, const Args&) { return storeSummary(e.store()); });
    d.addWrite("resetAllStores", [](Engine& e, const Args&) {
        // Writes that arrive meanwhile are refused rather than queued behind it.
        WriteBar::Scope bar(e.writeBar());
        resetAllData(e.store());
        return Json(nullptr);
    });

    // Export: start with the keys of the ticked groups, follow the job, fetch the file in pieces.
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
        return Json{{"jobId", jobs->startExport(stores, isoMoment(e.now()))}, {"stores", stores}};
    });
    d.addRead("backupExportPiece", [jobs](Engine&, const Args& a) {
        double offset = a.number(1, "offset");
        if (!(offset >= 0))
            a.refuse("offset must not be negative");
        return jobs->exportPiece(a.text(0, "jobId"), static_cast<std::uint64_t>(offset));
    });
    d.addRead("backupJobStatus", [jobs](Engine&, const Args& a) {
        double seen = a.has(1) ? a.number(1, "seen") : 0;
        return jobs->status(a.text(0, "jobId"), seen > 0 ? static_cast<std::size_t>(seen) : 0);
    });
    d.addRead("backupDiscard", [jobs](Engine&, const Args& a) {
        jobs->discard(a.text(0, "jobId"));
        return Json(nullptr);
    });

    // Restore: the file arrives (as one stream of bytes beside the door, or in pieces of text through
    // it), is checked, then restored by a job.
    d.addRead("restoreUploadBegin", [jobs](Engine&, const Args& a) {
        return Json(jobs->beginUpload(a.text(0, "fileName"), a.number(1, "size")));
    });
    d.addRead("restoreUploadChunk", [jobs](Engine&, const Args& a) {
        const Json& text = a.value(1, "text");
        if (!text.is_string())
            a.refuse("text must be a text");
        jobs->appendUpload(a.text(0, "uploadId"), text.get_ref<const std::string&>());
        return Json(nullptr);
    });
    d.addRead("restoreUploadStatus",
              [jobs](Engine&, const Args& a) { return jobs->uploadStatus(a.text(0, "uploadId")); });
    d.addRead("restoreUploadFinish",
              [jobs](Engine&, const Args& a) { return jobs->finishUpload(a.text(0, "uploadId")); });
    d.addWrite("restoreRun", [jobs](Engine& e, const Args& a) {
        e.store().requireWritable(); // the job writes through a connection of its own
        std::string mode = a.text(1, "mode");
        if (mode != "merge" && mode != "replace")
            a.refuse("mode must be merge or replace");
        return Json(jobs->startRestore(a.text(0, "uploadId"),
                                       mode == "merge" ? RestoreMode::Merge : RestoreMode::Replace));
    });
}

} // namespace sorvint
