#include "view_store.h"

#include "../common/errors.h"
#include "../common/format.h"
#include "backup_jobs.h"
#include "jobs.h"
#include "schema.h"
#include "snapshots.h"
#include "statement.h"

#include <filesystem>

namespace sorvint {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKindNames[] = {"snapshot", "backup"};

fs::path viewWorkDir(const std::string& dataDir) {
    return fs::path(dataDir) / "view-work";
}

// A new work store's path in the view's work folder ("backup-…", "snapshot-…"), the folder made.
fs::path newWorkStore(const std::string& dataDir, const std::string& kind) {
    const fs::path dir = viewWorkDir(dataDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw StoreError("The work folder for a read-only copy cannot be made: " + ec.message());
    return dir / (kind + "-" + newJobId() + ".sqlite");
}

// A work store that could not be made whole, with whatever SQLite left beside it.
void removeWorkStore(const fs::path& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path.string() + suffix, ignored);
}

} // namespace

ReadOnlyCopy::ReadOnlyCopy(std::string path, std::string label, Kind kind, bool workFile)
    : path_(std::move(path)), label_(std::move(label)), kind_(kind), workFile_(workFile) {
    auto first = std::make_unique<RecordStore>(path_, RecordStore::Open::ReadOnly);
    std::string problem;
    try {
        Statement q(first->handle(), "PRAGMA quick_check");
        if (q.step() && q.text(0) != "ok")
            problem = std::string(q.text(0));
    } catch (const StoreError& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        first.reset();
        if (workFile_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
        throw RefusedError("The " + label_ + " is damaged and cannot be opened: " + problem);
    }
    idle_.push_back(std::move(first));
}

ReadOnlyCopy::~ReadOnlyCopy() {
    idle_.clear(); // every connection is closed before the file goes
    if (workFile_) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
}

Json ReadOnlyCopy::info() const {
    return {{"label", label_}, {"kind", kKindNames[static_cast<int>(kind_)]}};
}

std::string ReadOnlyCopy::refusal() const {
    return "This is a read-only copy (" + label_ + "); go back to the live records to change anything";
}

std::unique_ptr<RecordStore> ReadOnlyCopy::takeReader() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.empty())
        return std::make_unique<RecordStore>(path_, RecordStore::Open::ReadOnly);
    auto reader = std::move(idle_.back());
    idle_.pop_back();
    return reader;
}

void ReadOnlyCopy::giveBack(std::unique_ptr<RecordStore> reader) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(reader));
}

void clearViewWork(const std::string& dataDir) {
    std::error_code ec;
    fs::remove_all(viewWorkDir(dataDir), ec);
}

namespace {

// Whether the file was written before the store's present layout (a store or an index added since).
bool olderLayout(const std::string& path) {
    RecordStore file(path, RecordStore::Open::ReadOnly);
    Statement q(file.handle(), "PRAGMA user_version");
    return q.step() && q.integer(0) < kSchemaVersion;
}

// A copy of the snapshot in the view's work folder, brought up to today's layout.
std::string upgradedWorkCopy(const std::string& snapshot, const std::string& dataDir) {
    const fs::path path = newWorkStore(dataDir, "snapshot");
    try {
        // A snapshot is a closed file of its own, never the live one: a plain copy of it is whole.
        fs::copy_file(snapshot, path);
        RecordStore work(path.string()); // opening for writing upgrades it
        work.exec("PRAGMA journal_mode=DELETE");
    } catch (...) {
        removeWorkStore(path);
        throw;
    }
    return path.string();
}

} // namespace

std::shared_ptr<ReadOnlyCopy> openSnapshotCopy(const std::string& snapshotsDir, const std::string& name,
                                               std::optional<int> utcOffsetMinutes,
                                               const std::string& dataDir) {
    const SnapshotEntry e = listedSnapshot(snapshotsDir, name);
    const std::string path = snapshotPath(snapshotsDir, e);
    const std::string label = "snapshot of " + momentText(e.at, utcOffsetMinutes.value_or(0)) +
                              (utcOffsetMinutes ? "" : " UTC") + (e.why.empty() ? "" : ", " + e.why);
    if (olderLayout(path))
        return std::make_shared<ReadOnlyCopy>(upgradedWorkCopy(path, dataDir), label,
                                              ReadOnlyCopy::Kind::Snapshot, true);
    return std::make_shared<ReadOnlyCopy>(path, label, ReadOnlyCopy::Kind::Snapshot, false);
}

std::shared_ptr<ReadOnlyCopy> openBackupCopy(BackupJobs& jobs, const std::string& uploadId,
                                             const std::string& dataDir) {
    const fs::path path = newWorkStore(dataDir, "backup");
    std::string fileName;
    try {
        RecordStore work(path.string());
        // A work file that no crash need survive (it is dropped at the next start), and that
        // stands alone, with no log beside it, for the connections that only read it.
        work.exec("PRAGMA journal_mode=DELETE");
        work.exec("PRAGMA synchronous=OFF");
        fileName = jobs.restoreUploadInto(uploadId, work);
    } catch (...) {
        removeWorkStore(path);
        throw;
    }
    return std::make_shared<ReadOnlyCopy>(path.string(), "backup file " + fileName,
                                          ReadOnlyCopy::Kind::Backup, true);
}

} // namespace sorvint
