#include "../store/backup_file.h"
#include "../store/backup_jobs.h"
#include "../store/snapshots.h"
#include "../store/view_store.h"
#include "dispatcher.h"

namespace sorvint {

// The read-only view: a snapshot or a backup file looked at in place of the live records (see
// view_store.h). Opening and closing a copy writes no record, so these are reads.
void registerViewCommands(Dispatcher& d) {
    // openSnapshotReadOnly(name, utcOffsetMinutes) → {label}; see view_store.h
    d.addRead("openSnapshotReadOnly", [](Engine& e, const Args& a) {
        std::optional<int> offset;
        if (a.has(1))
            offset = a.utcOffsetMinutes(1);
        auto copy = openSnapshotCopy(e.snapshotsDir(), a.text(0, "name"), offset, e.dataDir());
        e.openCopy(copy);
        return Json{{"label", copy->label()}};
    });
    // openBackupReadOnly(uploadId) → {label}; the upload as the restore takes it; see view_store.h
    d.addRead("openBackupReadOnly", [](Engine& e, const Args& a) {
        auto copy = openBackupCopy(e.backupJobs(), a.text(0, "uploadId"), e.dataDir());
        e.openCopy(copy);
        return Json{{"label", copy->label()}};
    });
    // closeReadOnlyCopy() → null: back to the live records
    d.addRead("closeReadOnlyCopy", [](Engine& e, const Args&) {
        e.closeCopy();
        return Json(nullptr);
    });
    // snapshotExportStart(name) → {jobId, stores}: the snapshot as a backup file of every group,
    // followed and fetched as backupExportStart's; see backup_jobs.h
    d.addRead("snapshotExportStart", [](Engine& e, const Args& a) {
        const SnapshotEntry snapshot = listedSnapshot(e.snapshotsDir(), a.text(0, "name"));
        const std::string path = snapshotPath(e.snapshotsDir(), snapshot);
        const std::string at = snapshot.at; // the file carries the moment of its records
        std::vector<std::string> groups;
        for (const auto& g : backupGroups())
            groups.push_back(g.key);
        auto stores = backupStoresOf(groups);
        return Json{{"jobId", e.backupJobs().startExport(stores, at, path)}, {"stores", stores}};
    });
}

} // namespace sorvint
