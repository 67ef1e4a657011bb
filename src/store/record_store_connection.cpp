#include "record_store.h"

#include "../common/errors.h"
#include "statement.h"
#include "store_upgrade.h"

#include <sqlite3.h>

#include <filesystem>

// The connection: opening the file (checked, upgraded, or read-only), its damage, and the
// transactions every change runs in. The records themselves are in record_store.cpp.
namespace sorvint {

RecordStore::RecordStore(const std::string& path, Open mode) : path_(path) {
    if (mode == Open::Checked && std::filesystem::exists(path)) {
        // Checked on a connection that cannot write: a damaged file keeps its bytes as they are.
        open(SQLITE_OPEN_READONLY);
        std::string problem;
        try {
            Statement q(db_, "PRAGMA quick_check");
            if (q.step() && q.text(0) != "ok")
                problem = std::string(q.text(0));
        } catch (const StoreError& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            if (problem.size() > 300)
                problem = problem.substr(0, 300) + "...";
            damage_ = problem;
            try {
                exec("SELECT count(*) FROM sqlite_master");
            } catch (const StoreError& e) {
                sqlite3_close(db_);
                db_ = nullptr;
                throw StoreError("The record store file " + path + " is damaged and cannot be read (" +
                                 e.what() + "). Restore your latest backup into a new data folder.");
            }
            return;
        }
        sqlite3_close(db_);
        db_ = nullptr;
    }
    open(mode == Open::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (mode == Open::ReadOnly)
        return;
    try {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        upgradeStoreFile(db_);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

void RecordStore::open(int flags) {
    if (sqlite3_open_v2(path_.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("Record store cannot be opened (" + path_ + "): " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    // Records are read through a memory map rather than a read call per page: a list of
    // students walks tens of megabytes of photo text.
    sqlite3_exec(db_, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
}

std::string RecordStore::damageMessage() const {
    if (damage_.empty())
        return {};
    return "The record store file is damaged (" + damage_ +
           "). It has been opened for reading only, so nothing more is lost, and changes cannot be "
           "saved. Restore your latest backup: close the program, move the file " +
           path_ + " to another folder, start the program again and restore the backup.";
}

void RecordStore::requireWritable() const {
    if (!damage_.empty())
        throw StoreError("Nothing can be saved: the record store file " + path_ +
                         " is damaged and open for reading only. Restore your latest backup.");
    if (reader_)
        throw std::logic_error("a command registered as a read tried to write");
}

std::unique_ptr<RecordStore> RecordStore::reader() const {
    auto out = std::make_unique<RecordStore>(path_, Open::ReadOnly);
    out->damage_ = damage_;
    out->reader_ = true;
    return out;
}

RecordStore::~RecordStore() {
    if (db_)
        sqlite3_close(db_);
}

void RecordStore::exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw storeFailure(rc, msg);
    }
}

RecordStore::Savepoint::Savepoint(RecordStore& s, Kind kind) : store_(s) {
    if (kind == Kind::Write)
        store_.requireWritable();
    const bool outermost = store_.savepointDepth_ == 0 && sqlite3_get_autocommit(store_.db_);
    if (!outermost)
        name_ = "sp" + std::to_string(store_.savepointDepth_ + 1);
    // The outermost level of a change takes the write lock now: a deferred one that read first
    // would meet another writer's lock at its first write and fail at once, past the busy timeout.
    store_.exec(!outermost ? "SAVEPOINT " + name_ : kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    ++store_.savepointDepth_;
}

void RecordStore::Savepoint::release() {
    store_.exec(name_.empty() ? "COMMIT" : "RELEASE " + name_);
    done_ = true;
    --store_.savepointDepth_;
}

RecordStore::Savepoint::~Savepoint() {
    if (done_)
        return;
    --store_.savepointDepth_;
    try {
        if (name_.empty()) {
            store_.exec("ROLLBACK");
        } else {
            store_.exec("ROLLBACK TO " + name_);
            store_.exec("RELEASE " + name_);
        }
    } catch (...) {
        // The connection rolls back on its own when a transaction cannot be ended.
    }
}

} // namespace sorvint
