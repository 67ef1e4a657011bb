#pragma once

#include "../store/record_store.h"
#include "folder_lock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace sorvint {

class BackupJobs;

using Clock = std::function<std::chrono::system_clock::time_point()>;

// What every command works on: the open record store and the clock. The clock is passed into the
// rules, never read inside them, so tests can stand on any day.
class Engine {
  public:
    // Takes <dataDir>/sorvint.lock (FolderInUse when another copy holds it) and opens
    // <dataDir>/SorvintSchoolDB.sqlite, creating the folder when needed; a damaged store file
    // opens for reading only.
    explicit Engine(const std::string& dataDir, Clock clock = {});
    ~Engine();

    RecordStore& store() { return *store_; }
    std::chrono::system_clock::time_point now() const { return clock_(); }
    const std::string& dataDir() const { return dataDir_; }
    // Exports and restores running beside the commands, with their work files.
    BackupJobs& backupJobs() { return *backupJobs_; }

    // Commands run one at a time, in the order they arrive.
    template <typename F> decltype(auto) locked(F&& fn) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return fn();
    }

  private:
    std::string dataDir_;
    Clock clock_;
    std::unique_ptr<FolderLock> lock_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<BackupJobs> backupJobs_; // after the store: its jobs end first
    std::recursive_mutex mutex_;
};

} // namespace sorvint
