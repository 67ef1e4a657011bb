#include "engine.h"

#include "../common/errors.h"
#include "../store/backup_jobs.h"
#include "../store/snapshots.h"
#include "../store/view_store.h"
#include "housekeeping.h"

#include <filesystem>

namespace sorvint {

namespace {

// The command this thread is running: whose engine, on which connection.
thread_local Engine* currentEngine = nullptr;
thread_local RecordStore* currentStore = nullptr;

} // namespace

Engine::Engine(const std::string& dataDir, Clock clock)
    : dataDir_(dataDir),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        throw StoreError("Cannot create the data folder " + dataDir + ": " + ec.message());
    // Owned before anything in the folder is touched: a second copy stops here, leaving the
    // first one's store and work files alone.
    lock_ = std::make_unique<FolderLock>((std::filesystem::path(dataDir) / "sorvint.lock").string());
    clearViewWork(dataDir);
    store_ = std::make_unique<RecordStore>(
        (std::filesystem::path(dataDir) / "SorvintSchoolDB.sqlite").string(), RecordStore::Open::Checked);
    backupJobs_ = std::make_unique<BackupJobs>(dataDir, store_->path(), writeBar_);
    removeSnapshotWorkFiles(snapshotsDir());
    secondFolder_ =
        std::make_unique<SecondFolder>((std::filesystem::path(dataDir) / "second-folder.json").string());
    housekeeping_ =
        std::make_unique<Housekeeping>([this] { return store_->reader(); }, snapshotsDir(), *secondFolder_);
}

Engine::~Engine() = default;

std::string Engine::snapshotsDir() const {
    return (std::filesystem::path(dataDir_) / "snapshots").string();
}

RecordStore& Engine::store() {
    return currentEngine == this && currentStore ? *currentStore : *store_;
}

void Engine::openCopy(std::shared_ptr<ReadOnlyCopy> copy) {
    std::lock_guard<std::mutex> lock(copyMutex_);
    copy_.swap(copy);
    // The one replaced goes here, or with the last command still reading it.
}

std::shared_ptr<ReadOnlyCopy> Engine::copy() const {
    std::lock_guard<std::mutex> lock(copyMutex_);
    return copy_;
}

void Engine::refuseWhileBarred() const {
    if (auto open = copy())
        throw RefusedError(open->refusal());
    if (writeBar_.raised())
        throw RefusedError(kRestoreRunning);
}

std::unique_ptr<RecordStore> Engine::takeReader() {
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        if (!idleReaders_.empty()) {
            auto reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
    }
    return store_->reader();
}

void Engine::giveBackReader(std::unique_ptr<RecordStore> reader) {
    std::lock_guard<std::mutex> lock(readersMutex_);
    idleReaders_.push_back(std::move(reader));
}

Engine::Scope::Scope(Engine& engine, Access access)
    : engine_(engine), outerEngine_(currentEngine), outerStore_(currentStore) {
    RecordStore* store = engine.store_.get();
    if (access == Access::Write) {
        // Refused before waiting for the write in progress, and again after it: a restore may
        // have started meanwhile.
        engine.refuseWhileBarred();
        writeLock_ = std::unique_lock<std::recursive_mutex>(engine.writeMutex_);
        engine.refuseWhileBarred();
    } else if (access == Access::LiveRead || !(currentEngine == &engine && currentStore)) {
        // (A live read inside a command that reads a copy has a connection of its own.)
        if (access == Access::Read)
            copy_ = engine.copy();
        reader_ = copy_ ? copy_->takeReader() : engine.takeReader();
        // One snapshot for the whole command: its lists and totals are of one moment, however
        // many writes land meanwhile.
        reader_->exec("BEGIN");
        store = reader_.get();
    } else {
        store = currentStore; // a read inside a command reads where that command does
    }
    currentEngine = &engine;
    currentStore = store;
}

Engine::Scope::~Scope() {
    currentEngine = outerEngine_;
    currentStore = outerStore_;
    if (!reader_)
        return;
    try {
        reader_->exec("COMMIT");
    } catch (const std::exception&) {
        return; // a connection that cannot end its read is closed, not used again
    }
    if (copy_)
        copy_->giveBack(std::move(reader_));
    else
        engine_.giveBackReader(std::move(reader_));
}

} // namespace sorvint
