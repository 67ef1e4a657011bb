#include "store_upgrade.h"

#include "../common/errors.h"
#include "sql_names.h"
#include "statement.h"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace sorvint {

namespace {

void run(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw StoreError("Record store error: " + msg);
    }
}

bool exists(sqlite3* db, const char* type, const std::string& name) {
    Statement q(db, "SELECT 1 FROM sqlite_master WHERE type=?1 AND name=?2");
    q.bind(1, std::string_view(type)).bind(2, name);
    return q.step();
}

// The stores whose changes are counted (names from code, never from a request).
const char* const kCountedStores[] = {"students", "feePayments", "transportPayments"};

struct UpgradeStep {
    const char* what;
    // Checked on every opening, not only for an older file: files of the current version were
    // written for a while without it.
    bool everyOpen;
    std::function<bool(sqlite3*)> needed;
    std::function<void(sqlite3*)> apply;
};

// In the order they were added; a file may lack any of them.
const std::vector<UpgradeStep>& upgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        {"the table of next ids, which never go down", false,
         [](sqlite3* db) { return !exists(db, "table", "sorvint_next_id"); },
         [](sqlite3* db) {
             run(db, "CREATE TABLE IF NOT EXISTS sorvint_next_id (store TEXT PRIMARY KEY, next INTEGER NOT "
                     "NULL)");
         }},
        {"every declared store and index", false,
         [](sqlite3* db) {
             for (const auto& s : storeSchema()) {
                 if (!exists(db, "table", s.name))
                     return true;
                 for (const auto& i : s.indexes)
                     if (!exists(db, "index", indexName(s, i)))
                         return true;
             }
             return false;
         },
         [](sqlite3* db) {
             for (const auto& s : storeSchema()) {
                 if (!exists(db, "table", s.name))
                     run(db,
                         "CREATE TABLE " + sqlName(s.name) + " (id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
                 for (const auto& i : s.indexes)
                     if (!exists(db, "index", indexName(s, i)))
                         run(db, "CREATE INDEX " + sqlName(indexName(s, i)) + " ON " + sqlName(s.name) +
                                     " (" + keyTypeExpr(i) + ", " + keyValueExpr(i) + ")");
             }
         }},
        // Listing every student walks every photo (tens of megabytes), the dashboard sums every
        // payment and the transport table indexes every transport payment, so such values are kept
        // between reads. A count that each change to the table
        // raises, from this connection or any other, tells when a kept value is stale.
        {"the change counts of students and fee payments", true,
         [](sqlite3* db) {
             if (!exists(db, "table", "sorvint_change_count"))
                 return true;
             for (const char* store : kCountedStores)
                 for (const char* event : {"inserted", "updated", "deleted"})
                     if (!exists(db, "trigger", std::string("sorvint_") + store + "_" + event))
                         return true;
             return false;
         },
         [](sqlite3* db) {
             run(db,
                 "CREATE TABLE IF NOT EXISTS sorvint_change_count (store TEXT PRIMARY KEY, changes INTEGER "
                 "NOT NULL)");
             for (const char* store : kCountedStores) {
                 run(db,
                     std::string("INSERT OR IGNORE INTO sorvint_change_count (store, changes) VALUES ('") +
                         store + "', 0)");
                 for (const auto& [name, event] :
                      {std::pair{"inserted", "INSERT"}, {"updated", "UPDATE"}, {"deleted", "DELETE"}})
                     run(db,
                         std::string("CREATE TRIGGER IF NOT EXISTS sorvint_") + store + "_" + name +
                             " AFTER " + event + " ON " + sqlName(store) +
                             " BEGIN UPDATE sorvint_change_count SET changes = changes + 1 WHERE store = '" +
                             store + "'; END");
             }
         }},
        // What the last promotion changed, kept beside the stores so that it can be undone.
        {"the records kept for undoing the last promotion", true,
         [](sqlite3* db) {
             return !exists(db, "table", "sorvint_kept_change") ||
                    !exists(db, "table", "sorvint_kept_records");
         },
         [](sqlite3* db) {
             run(db,
                 "CREATE TABLE IF NOT EXISTS sorvint_kept_change (slot INTEGER PRIMARY KEY CHECK (slot = 1), "
                 "historyId INTEGER, dropped TEXT NOT NULL DEFAULT '')");
             run(db,
                 "CREATE TABLE IF NOT EXISTS sorvint_kept_records (seq INTEGER PRIMARY KEY, store TEXT NOT "
                 "NULL, id INTEGER NOT NULL, before TEXT, after TEXT)");
         }},
        // The same for the last import of students.
        {"the records kept for undoing the last import", true,
         [](sqlite3* db) {
             return !exists(db, "table", "sorvint_kept_import") ||
                    !exists(db, "table", "sorvint_kept_import_records");
         },
         [](sqlite3* db) {
             run(db,
                 "CREATE TABLE IF NOT EXISTS sorvint_kept_import (slot INTEGER PRIMARY KEY CHECK (slot = 1), "
                 "historyId INTEGER, dropped TEXT NOT NULL DEFAULT '')");
             run(db, "CREATE TABLE IF NOT EXISTS sorvint_kept_import_records (seq INTEGER PRIMARY KEY, store "
                     "TEXT "
                     "NOT NULL, id INTEGER NOT NULL, before TEXT, after TEXT)");
         }},
        // Every change to any of the stores, counted so that an undo can tell exactly whether anything
        // was written after the action it takes back.
        {"the count of changes to every store", true,
         [](sqlite3* db) {
             if (!exists(db, "table", "sorvint_total_changes"))
                 return true;
             for (const auto& s : storeSchema())
                 for (const char* event : {"inserted", "updated", "deleted"})
                     if (!exists(db, "trigger", "sorvint_total_" + s.name + "_" + event))
                         return true;
             return false;
         },
         [](sqlite3* db) {
             run(db,
                 "CREATE TABLE IF NOT EXISTS sorvint_total_changes (slot INTEGER PRIMARY KEY CHECK (slot = "
                 "1), changes INTEGER NOT NULL)");
             run(db, "INSERT OR IGNORE INTO sorvint_total_changes (slot, changes) VALUES (1, 0)");
             for (const auto& s : storeSchema())
                 for (const auto& [name, event] :
                      {std::pair{"inserted", "INSERT"}, {"updated", "UPDATE"}, {"deleted", "DELETE"}})
                     run(db, "CREATE TRIGGER IF NOT EXISTS " +
                                 sqlName("sorvint_total_" + s.name + "_" + name) + " AFTER " + event +
                                 " ON " + sqlName(s.name) +
                                 " BEGIN UPDATE sorvint_total_changes SET changes = changes + 1; END");
         }},
        // The newest destructive action, kept so that it can be undone: the records it touched as they
        // were before it, or the snapshot taken before it.
        {"the newest destructive action, kept for its undo", true,
         [](sqlite3* db) {
             return !exists(db, "table", "sorvint_kept_action") ||
                    !exists(db, "table", "sorvint_kept_action_records");
         },
         [](sqlite3* db) {
             run(db, "CREATE TABLE IF NOT EXISTS sorvint_kept_action (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "what TEXT NOT NULL, at TEXT NOT NULL, kind TEXT NOT NULL, snapshot TEXT, changes "
                     "INTEGER NOT NULL, undone INTEGER NOT NULL DEFAULT 0)");
             run(db, "CREATE TABLE IF NOT EXISTS sorvint_kept_action_records (seq INTEGER PRIMARY KEY, store "
                     "TEXT NOT NULL, id INTEGER NOT NULL, before TEXT, UNIQUE (store, id))");
         }},
    };
    return steps;
}

} // namespace

void upgradeStoreFile(sqlite3* db) {
    std::int64_t version = 0;
    {
        Statement v(db, "PRAGMA user_version");
        v.step();
        version = v.integer(0);
    }
    if (version > kSchemaVersion)
        throw StoreError("The record store was written by a newer version of the program (schema " +
                         std::to_string(version) + ")");
    std::vector<const UpgradeStep*> todo;
    for (const auto& step : upgradeSteps())
        if ((version < kSchemaVersion || step.everyOpen) && step.needed(db))
            todo.push_back(&step);
    if (todo.empty() && version == kSchemaVersion)
        return;
    run(db, "BEGIN IMMEDIATE");
    try {
        for (const auto* step : todo)
            step->apply(db);
        run(db, "PRAGMA user_version=" + std::to_string(kSchemaVersion));
        run(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace sorvint
