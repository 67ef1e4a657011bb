#pragma once

#include "../common/json.h"
#include "record_store.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sorvint {

class BackupJobs;

// A copy of the whole school looked at in place of the live records: a snapshot as it lies in the
// snapshots folder, or a backup file restored into a work store of its own. It is opened for
// reading only and never written; while it is open the engine runs every read on it and refuses
// every write, so the live file is left exactly as it was.
class ReadOnlyCopy {
  public:
    enum class Kind { Snapshot, Backup };
    // Opens the file for reading only after a quick check of it (RefusedError for a damaged file).
    // `workFile`: the file was made for this view alone and goes when the copy is closed.
    ReadOnlyCopy(std::string path, std::string label, Kind kind, bool workFile);
    ~ReadOnlyCopy();
    ReadOnlyCopy(const ReadOnlyCopy&) = delete;
    ReadOnlyCopy& operator=(const ReadOnlyCopy&) = delete;

    const std::string& path() const { return path_; }
    const std::string& label() const { return label_; }
    // What storeInfo says of it: {label, kind: "snapshot" | "backup"}.
    Json info() const;
    // The refusal every write meets while the copy is open.
    std::string refusal() const;

    // Reader connections to the copy, one per running command, kept for the next one.
    std::unique_ptr<RecordStore> takeReader();
    void giveBack(std::unique_ptr<RecordStore> reader);

  private:
    std::string path_;
    std::string label_;
    Kind kind_;
    bool workFile_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<RecordStore>> idle_;
};

// The folder of the work stores that backup files are restored into for viewing. Emptied when the
// program starts: a copy open at a crash leaves nothing that matters behind.
void clearViewWork(const std::string& dataDir);

// Opens the listed snapshot of that name (RefusedError for any other name). The label names its
// moment in the local zone (utcOffsetMinutes east of UTC; in UTC, saying so, when not given) and
// why it was taken: "snapshot of 16/12/2026 10:33, Daily". A snapshot written by an earlier version
// of the program is looked at through a work copy in the data folder brought up to today's layout;
// the snapshot itself is left as it was.
std::shared_ptr<ReadOnlyCopy> openSnapshotCopy(const std::string& snapshotsDir, const std::string& name,
                                               std::optional<int> utcOffsetMinutes,
                                               const std::string& dataDir);

// Restores the accepted upload into a new work store in the data folder and opens that store:
// "backup file <file name>". The upload is checked as a restore checks it.
std::shared_ptr<ReadOnlyCopy> openBackupCopy(BackupJobs& jobs, const std::string& uploadId,
                                             const std::string& dataDir);

} // namespace sorvint
