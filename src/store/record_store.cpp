#include "record_store.h"

#include "../common/errors.h"
#include "../common/json_depth.h"
#include "../common/photo_address.h"
#include "json_text.h"
#include "photo_listing.h"
#include "sql_names.h"
#include "statement.h"
#include "store_upgrade.h"
#include "unreadable_records.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace sorvint {

namespace {

// A stored record as a value. A record damaged on disk, or nested too deep to read back safely,
// is a store failure that names it.
Json parseRecord(std::string_view text, std::string_view store, std::int64_t id) {
    try {
        return parseJsonText(text);
    } catch (const std::exception& e) {
        throw StoreError("Record " + std::to_string(id) + " of store " + std::string(store) +
                         " cannot be read: " + e.what());
    }
}

} // namespace

std::string listedPhotoAddress(std::int64_t studentId, std::string_view photo) {
    if (photo.empty())
        return {};
    return photoAddress(studentId, std::string_view(photoTag(photo)));
}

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

std::shared_ptr<const void>
RecordStore::keptValue(std::string_view store, const std::string& name,
                       const std::function<std::shared_ptr<const void>()>& build) {
    // Inside a change the rows may yet be rolled back, count and all: compute afresh. A read
    // connection's transaction only ever sees what was committed.
    const bool own = sqlite3_get_autocommit(db_);
    if (!own && !reader_)
        return build();
    // One read transaction, so that the count and the rows are of the same moment.
    if (own)
        exec("BEGIN");
    try {
        std::int64_t changes = -1;
        {
            Statement q(db_, "SELECT changes FROM sorvint_change_count WHERE store = ?1");
            q.bind(1, store);
            if (q.step())
                changes = q.integer(0);
        }
        auto& entry = kept_[std::string(store) + "/" + name];
        if (changes < 0 || changes != entry.changes || !entry.value) {
            entry.changes = -1;
            entry.value = build();
            entry.changes = changes;
        }
        auto value = entry.value;
        if (own)
            exec("COMMIT");
        return value;
    } catch (...) {
        try {
            if (own)
                exec("ROLLBACK");
        } catch (...) {
            // A failed read has nothing to undo; the connection ends the transaction on its own.
        }
        throw;
    }
}

std::shared_ptr<const Json> RecordStore::listedStudents() {
    return kept<Json>("students", "list",
                      [&] { return listRecords(requireStore("students"), "", [](void*) {}); });
}

const StoreDef& RecordStore::requireStore(std::string_view store) const {
    const StoreDef* def = findStore(store);
    if (!def)
        throw RefusedError("Unknown store: " + std::string(store));
    return *def;
}

std::int64_t RecordStore::nextId(std::string_view store) {
    const auto& def = requireStore(store);
    Statement q(db_, "SELECT max(coalesce((SELECT next FROM sorvint_next_id WHERE store=?1), 1), "
                     "coalesce((SELECT max(id) FROM " +
                         sqlName(def.name) + "), 0) + 1)");
    q.bind(1, def.name);
    q.step();
    return q.integer(0);
}

std::int64_t RecordStore::write(const StoreDef& def, Json record, bool mustBeNew) {
    if (!record.is_object())
        throw RefusedError("A record must be an object");
    return transaction([&] {
        std::int64_t id;
        auto it = record.find("id");
        if (it == record.end() || it->is_null()) {
            id = nextId(def.name);
            if (id > kMaxRecordId)
                throw RefusedError("No record ids are left in " + def.name);
            record["id"] = id;
        } else {
            auto given = recordIdOf(*it);
            if (!given)
                throw RefusedError("A record id must be a whole number from 1 to 9007199254740991 (got " +
                                   it->dump() + ")");
            id = *given;
            *it = id;
        }
        if (mustBeNew && get(def.name, id))
            throw RefusedError("A record with id " + std::to_string(id) + " already exists in " + def.name);
        if (def.name == "students") {
            // A page that read a student from a list and writes it back still holds the photo's address:
            // keep the stored photo rather than the address.
            auto photo = record.find("photo");
            if (photo != record.end() && photo->is_string()) {
                const auto& text = photo->get_ref<const std::string&>();
                if (isOwnPhotoAddress(text, id))
                    *photo = studentPhoto(id).value_or("");
            }
        }
        Statement ins(db_, "INSERT OR REPLACE INTO " + sqlName(def.name) + " (id, data) VALUES (?1, ?2)");
        ins.bind(1, id).bind(2, record.dump(-1, ' ', false, Json::error_handler_t::replace));
        ins.step();
        Statement next(db_, "INSERT INTO sorvint_next_id (store, next) VALUES (?1, ?2) "
                            "ON CONFLICT(store) DO UPDATE SET next = max(next, excluded.next)");
        next.bind(1, def.name).bind(2, id + 1);
        next.step();
        return id;
    });
}

void RecordStore::putRaw(std::string_view store, std::int64_t id, std::string_view text) {
    const auto& def = requireStore(store);
    if (id < 1 || id > kMaxRecordId)
        throw RefusedError("A record id must be a whole number from 1 to 9007199254740991");
    transaction([&] {
        Statement ins(db_, "INSERT OR REPLACE INTO " + sqlName(def.name) + " (id, data) VALUES (?1, ?2)");
        ins.bind(1, id).bind(2, text);
        ins.step();
        Statement next(db_, "INSERT INTO sorvint_next_id (store, next) VALUES (?1, ?2) "
                            "ON CONFLICT(store) DO UPDATE SET next = max(next, excluded.next)");
        next.bind(1, def.name).bind(2, id + 1);
        next.step();
    });
}

RecordStore::RawWriter::RawWriter(RecordStore& store, std::string_view storeName)
    : store_(store), def_(store.requireStore(storeName)) {
    store_.requireWritable();
    if (store_.savepointDepth_ == 0)
        throw std::logic_error("RawWriter needs a transaction");
    insert_ = std::make_unique<Statement>(store_.db_, "INSERT OR REPLACE INTO " + sqlName(def_.name) +
                                                          " (id, data) VALUES (?1, ?2)");
}

RecordStore::RawWriter::~RawWriter() = default;

void RecordStore::RawWriter::put(std::int64_t id, std::string_view text) {
    if (id < 1 || id > kMaxRecordId)
        throw RefusedError("A record id must be a whole number from 1 to 9007199254740991");
    insert_->bind(1, id).bind(2, text);
    insert_->step();
    insert_->reset();
    maxId_ = std::max(maxId_, id);
}

void RecordStore::RawWriter::finish() {
    if (maxId_ == 0)
        return;
    Statement next(store_.db_, "INSERT INTO sorvint_next_id (store, next) VALUES (?1, ?2) "
                               "ON CONFLICT(store) DO UPDATE SET next = max(next, excluded.next)");
    next.bind(1, def_.name).bind(2, maxId_ + 1);
    next.step();
    maxId_ = 0;
}

std::int64_t RecordStore::add(std::string_view store, Json record) {
    return write(requireStore(store), std::move(record), true);
}

std::int64_t RecordStore::put(std::string_view store, Json record) {
    return write(requireStore(store), std::move(record), false);
}

std::optional<Json> RecordStore::get(std::string_view store, std::int64_t id) {
    const auto& def = requireStore(store);
    Statement q(db_, "SELECT data FROM " + sqlName(def.name) + " WHERE id=?1");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return parseRecord(q.text(0), def.name, id);
}

std::optional<std::string> RecordStore::getRaw(std::string_view store, std::int64_t id) {
    const auto& def = requireStore(store);
    Statement q(db_, "SELECT data FROM " + sqlName(def.name) + " WHERE id=?1");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return std::string(q.text(0));
}

void RecordStore::remove(std::string_view store, std::int64_t id) {
    const auto& def = requireStore(store);
    requireWritable();
    Statement q(db_, "DELETE FROM " + sqlName(def.name) + " WHERE id=?1");
    q.bind(1, id);
    q.step();
}

Json RecordStore::listRecords(const StoreDef& def, const std::string& where,
                              const std::function<void(void*)>& bind) {
    // Lists of students carry each photo as its address, never the image itself.
    const bool students = def.name == "students";
    Statement q(db_, "SELECT id, data FROM " + sqlName(def.name) + where + " ORDER BY id");
    bind(&q);
    Json out = Json::array();
    // A record that cannot be read is left out (unreadable_records.h): one such record must not
    // stop every page that lists its store.
    while (q.step())
        if (auto record = listedRecord(students, q.integer(0), q.text(1)))
            out.push_back(std::move(*record));
    return out;
}

Json RecordStore::getAll(std::string_view store) {
    const auto& def = requireStore(store);
    if (def.name == "students")
        return *listedStudents();
    return listRecords(def, "", [](void*) {});
}

Json RecordStore::getAllFields(std::string_view store, const std::vector<std::string>& fields) {
    const auto& def = requireStore(store);
    // SQLite picks the fields out of the stored text; only those small values are parsed here.
    std::string sql = "SELECT id";
    for (size_t i = 0; i < fields.size(); ++i)
        sql += ", data -> ?" + std::to_string(i + 1);
    Statement q(db_, sql + " FROM " + sqlName(def.name) + " ORDER BY id");
    for (size_t i = 0; i < fields.size(); ++i)
        q.bind(static_cast<int>(i + 1), std::string_view("$.\"" + fields[i] + "\""));
    Json out = Json::array();
    while (q.step()) {
        Json record = Json::object();
        record["id"] = q.integer(0);
        try {
            for (size_t i = 0; i < fields.size(); ++i)
                if (!q.isNull(static_cast<int>(i + 1)))
                    record[fields[i]] = parseJsonText(q.text(static_cast<int>(i + 1)));
        } catch (const std::exception&) {
            continue; // a field this program cannot read: the record is left out, as lists leave it
        }
        out.push_back(std::move(record));
    }
    return out;
}

Json RecordStore::getByIndex(std::string_view store, std::string_view index, const Json& value) {
    const auto& def = requireStore(store);
    const IndexDef* idx = findIndex(def, index);
    if (!idx)
        throw RefusedError("Unknown index " + std::string(index) + " of store " + def.name);
    if (!value.is_number() && !value.is_string())
        throw RefusedError("An index value must be a number or a text");
    return listRecords(def, " WHERE " + keyTypeExpr(*idx) + " = ?1 AND " + keyValueExpr(*idx) + " = ?2",
                       [&](void* p) {
                           auto& q = *static_cast<Statement*>(p);
                           if (value.is_string()) {
                               q.bind(1, std::string_view("t")).bind(2, value.get_ref<const std::string&>());
                           } else {
                               q.bind(1, std::string_view("n"));
                               if (value.is_number_float())
                                   q.bind(2, value.get<double>());
                               else
                                   q.bind(2, value.get<std::int64_t>());
                           }
                       });
}

void RecordStore::clear(std::string_view store) {
    const auto& def = requireStore(store);
    transaction([&] {
        // Clearing never lowers the next number.
        Statement keep(db_, "INSERT INTO sorvint_next_id (store, next) VALUES (?1, ?2) "
                            "ON CONFLICT(store) DO UPDATE SET next = max(next, excluded.next)");
        keep.bind(1, def.name).bind(2, nextId(def.name));
        keep.step();
        // A table with triggers is emptied row by row, each row's index keys computed from its
        // text again (the photos!); without them SQLite drops its pages whole. So the triggers
        // (which count the store's changes) step aside for the moment, and the change is counted
        // once here.
        std::vector<std::pair<std::string, std::string>> triggers; // name, sql
        {
            Statement q(db_, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1");
            q.bind(1, def.name);
            while (q.step())
                triggers.emplace_back(q.text(0), q.text(1));
        }
        for (const auto& t : triggers)
            exec("DROP TRIGGER " + sqlName(t.first));
        exec("DELETE FROM " + sqlName(def.name));
        for (const auto& t : triggers)
            exec(t.second);
        if (!triggers.empty()) {
            Statement count(db_, "UPDATE sorvint_change_count SET changes = changes + 1 WHERE store = ?1");
            count.bind(1, def.name);
            count.step();
        }
    });
}

std::int64_t RecordStore::count(std::string_view store) {
    Statement q(db_, "SELECT count(*) FROM " + sqlName(requireStore(store).name));
    q.step();
    return q.integer(0);
}

void RecordStore::forEachRaw(std::string_view store,
                             const std::function<void(std::int64_t, std::string_view)>& fn) {
    Statement q(db_, "SELECT id, data FROM " + sqlName(requireStore(store).name) + " ORDER BY id");
    while (q.step())
        fn(q.integer(0), q.text(1));
}

std::optional<std::string> RecordStore::studentPhoto(std::int64_t id) {
    Statement q(db_, "SELECT json_extract(data,'$.photo') FROM students WHERE id=?1 AND "
                     "json_type(data,'$.photo')='text'");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return std::string(q.text(0));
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
