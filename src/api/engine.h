#pragma once

#include "../store/record_store.h"
#include "../store/write_bar.h"
#include "folder_lock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorvint {

class BackupJobs;
class ReadOnlyCopy;
class Housekeeping;
class SecondFolder;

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

    // The connection of the command this thread is running: a read connection of its own for a
    // read, the one writing connection otherwise.
    RecordStore& store();
    std::chrono::system_clock::time_point now() const { return clock_(); }
    const std::string& dataDir() const { return dataDir_; }
    // Where the automatic copies of the records are kept (see snapshots.h).
    std::string snapshotsDir() const;
    // The clerk's second folder for copies of the daily snapshots, and the day's snapshot run.
    SecondFolder& secondFolder() { return *secondFolder_; }
    Housekeeping& housekeeping() { return *housekeeping_; }
    // Exports and restores running beside the commands, with their work files.
    BackupJobs& backupJobs() { return *backupJobs_; }
    // Raised while the records are replaced as a whole (a restore, a reset): writes are refused.
    WriteBar& writeBar() { return writeBar_; }

    // A copy of the school looked at in place of the live records (see view_store.h). While one is
    // open every command reads the copy and every write is refused with its refusal(); the live
    // file is not written. Opening another one replaces it; closing goes back to the live records.
    void openCopy(std::shared_ptr<ReadOnlyCopy> copy);
    void closeCopy() { openCopy(nullptr); }
    std::shared_ptr<ReadOnlyCopy> copy() const;

    // Writes run one at a time, in the order they arrive, on the writing connection; while the
    // write bar is raised they are refused at once with kRestoreRunning.
    template <typename F> decltype(auto) writing(F&& fn) {
        Scope scope(*this, Access::Write);
        return fn();
    }
    // Reads run beside the writes and beside each other, each on a read connection of its own, so
    // that a long write (or one waiting for the file's lock) never holds them up. Each connection
    // sees the records as the last write committed them.
    template <typename F> decltype(auto) reading(F&& fn) {
        Scope scope(*this, Access::Read);
        return fn();
    }

    // A read of the live records even while a copy is looked at: for the program's own work on
    // them (the daily snapshot), never for what a page shows.
    template <typename F> decltype(auto) readingLive(F&& fn) {
        Scope scope(*this, Access::LiveRead);
        return fn();
    }

  private:
    enum class Access { Read, Write, LiveRead };
    // Sets which connection store() answers on this thread for the length of one command.
    class Scope {
      public:
        Scope(Engine& engine, Access access);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Engine& engine_;
        std::unique_lock<std::recursive_mutex> writeLock_;
        std::unique_ptr<RecordStore> reader_;
        std::shared_ptr<ReadOnlyCopy> copy_; // the copy reader_ reads, if any
        Engine* outerEngine_;
        RecordStore* outerStore_;
    };
    void refuseWhileBarred() const;
    std::unique_ptr<RecordStore> takeReader();
    void giveBackReader(std::unique_ptr<RecordStore> reader);

    std::string dataDir_;
    Clock clock_;
    std::unique_ptr<FolderLock> lock_;
    std::unique_ptr<RecordStore> store_;
    WriteBar writeBar_;
    std::unique_ptr<BackupJobs> backupJobs_; // after the store: its jobs end first
    std::unique_ptr<SecondFolder> secondFolder_;
    std::unique_ptr<Housekeeping> housekeeping_; // after the store: its run ends first
    std::recursive_mutex writeMutex_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<RecordStore>> idleReaders_;
    mutable std::mutex copyMutex_;
    std::shared_ptr<ReadOnlyCopy> copy_;
};

} // namespace sorvint
