#include "engine.h"

#include "../common/errors.h"
#include "../store/backup_jobs.h"

#include <filesystem>

namespace sorvint {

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
    store_ = std::make_unique<RecordStore>(
        (std::filesystem::path(dataDir) / "SorvintSchoolDB.sqlite").string(), RecordStore::Open::Checked);
    backupJobs_ = std::make_unique<BackupJobs>(dataDir, store_->path());
}

Engine::~Engine() = default;

} // namespace sorvint
