/*
 * Stores each record as JSON text, keyed by an integer id, in one SQLite table per store. write
 * (behind add and put), putRaw and RawWriter::finish raise sorvint_next_id to one past the id
 * written. nextId takes the larger of that value and max(id)+1, so ids handed out here stay above
 * those written before, even after clear. Single reads parse text on demand. Lists leave
 * unreadable records out, and student lists carry photo addresses in place of photos. Whole-store
 * lists of photo stores are cached per store and built again whenever the store's change count,
 * kept by triggers, moves.
 */
#include "record_store.h"

#include "../common/errors.h"
#include "../common/json_depth.h"
#include "../common/photo_address.h"
#include "json_text.h"
#include "photo_listing.h"
#include "sql_names.h"
#include "statement.h"
#include "unreadable_records.h"

#include <sqlite3.h>

#include <cmath>
#include <utility>
#include <vector>

namespace sorvint {

namespace {

// A stored record as a value. A record damaged on disk, or nested too deep to read back safely,
// is a store failure that names it.
Json parseRecord(std::string_view text, std::string_view store, std::int64_t id) {
    // Any parse failure, including nesting too deep, becomes a StoreError naming the store and the
    // id.
    try {
        return parseJsonText(text);
    } catch (const std::exception& e) {
        throw StoreError("Record " + std::to_string(id) + " of store " + std::string(store) +
                         " cannot be read: " + e.what());
    }
}

} // namespace

// An empty photo has no address. Otherwise photoTag goes into the address, so a changed photo gets
// a new address.
std::string listedPhotoAddress(std::int64_t studentId, std::string_view photo) {
    if (photo.empty())
        return {};
    return photoAddress(studentId, std::string_view(photoTag(photo)));
}

std::shared_ptr<const void>
RecordStore::cachedValue(std::string_view store, const std::string& name,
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
        // -1 means the store has no counter row. Then the value is always built afresh.
        std::int64_t changes = -1;
        {
            Statement q(db_, "SELECT changes FROM sorvint_change_count WHERE store = ?1");
            q.bind(1, store);
            if (q.step())
                changes = q.integer(0);
        }
        // The cache key joins store and name, for example "students/list".
        auto& entry = cache_[std::string(store) + "/" + name];
        if (changes < 0 || changes != entry.changes || !entry.value) {
            // The count is reset before build runs. If build throws, the stale count of -1 forces
            // a rebuild on the next call rather than serving the old value.
            entry.changes = -1;
            entry.value = build();
            entry.changes = changes;
        }
        // The shared_ptr is copied before COMMIT, so the caller keeps this value even if a later
        // rebuild replaces the entry.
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

std::shared_ptr<const Json> RecordStore::cachedList(const StoreDef& def) {
    // There is no WHERE clause, so the bind callback does nothing.
    return cached<Json>(def.name, "list", [&] { return listRecords(def, "", [](void*) {}); });
}

std::shared_ptr<const Json> RecordStore::listedStudents() {
    return cachedList(requireStore("students"));
}

const StoreDef& RecordStore::requireStore(std::string_view store) const {
    const StoreDef* def = findStore(store);
    if (!def)
        throw RefusedError("Unknown store: " + std::string(store));
    return *def;
}

std::int64_t RecordStore::nextId(std::string_view store) {
    const auto& def = requireStore(store);
    // For example, a stored next of 8 with a highest id of 5 gives max(8, 6) = 8. No row and an
    // empty table give max(1, 1) = 1.
    Statement q(db_, "SELECT max(coalesce((SELECT next FROM sorvint_next_id WHERE store=?1), 1), "
                     "coalesce((SELECT max(id) FROM " +
                         sqlName(def.name) + "), 0) + 1)");
    q.bind(1, def.name);
    q.step();
    return q.integer(0);
}

void RecordStore::raiseNextId(const std::string& store, std::int64_t next) {
    Statement q(db_, "INSERT INTO sorvint_next_id (store, next) VALUES (?1, ?2) "
                     "ON CONFLICT(store) DO UPDATE SET next = max(next, excluded.next)");
    q.bind(1, store).bind(2, next);
    q.step();
}

std::int64_t RecordStore::write(const StoreDef& def, Json record, bool mustBeNew) {
    if (!record.is_object())
        throw RefusedError("A record must be an object");
    return transaction([&] {
        std::int64_t id;
        auto it = record.find("id");
        // A missing or null id takes the next number, and that number is written into the record
        // itself.
        if (it == record.end() || it->is_null()) {
            id = nextId(def.name);
            if (id > kMaxRecordId)
                throw RefusedError("No record ids are left in " + def.name);
            record["id"] = id;
        } else {
            // A given id is stored back as the integer recordIdOf answered.
            auto given = recordIdOf(*it);
            if (!given)
                throw RefusedError("A record id must be a whole number from 1 to 9007199254740991 (got " +
                                   it->dump() + ")");
            id = *given;
            *it = id;
        }
        // add sets mustBeNew. get parses the existing record, so a damaged record already under
        // that id raises a StoreError here.
        if (mustBeNew && get(def.name, id))
            throw RefusedError("A record with id " + std::to_string(id) + " already exists in " + def.name);
        if (def.photos) {
            // A page that read a student from a list and writes it back still holds the photo's address:
            // keep the stored photo rather than the address.
            auto photo = record.find("photo");
            if (photo != record.end() && photo->is_string()) {
                const auto& text = photo->get_ref<const std::string&>();
                // An address for this student's own photo is swapped for the stored photo, or for
                // empty text when none is stored.
                if (isOwnPhotoAddress(text, id))
                    *photo = studentPhoto(id).value_or("");
            }
        }
        Statement ins(db_, "INSERT OR REPLACE INTO " + sqlName(def.name) + " (id, data) VALUES (?1, ?2)");
        // With the replace handler, invalid UTF-8 in a string is replaced rather than making dump
        // throw.
        ins.bind(1, id).bind(2, record.dump(-1, ' ', false, Json::error_handler_t::replace));
        ins.step();
        raiseNextId(def.name, id + 1);
        return id;
    });
}

// The text is stored exactly as given, without parsing, which lets undo put back a record's
// original text.
void RecordStore::putRaw(std::string_view store, std::int64_t id, std::string_view text) {
    const auto& def = requireStore(store);
    if (id < 1 || id > kMaxRecordId)
        throw RefusedError("A record id must be a whole number from 1 to 9007199254740991");
    transaction([&] {
        Statement ins(db_, "INSERT OR REPLACE INTO " + sqlName(def.name) + " (id, data) VALUES (?1, ?2)");
        ins.bind(1, id).bind(2, text);
        ins.step();
        raiseNextId(def.name, id + 1);
    });
}

RecordStore::RawWriter::RawWriter(RecordStore& store, std::string_view storeName)
    : store_(store), def_(store.requireStore(storeName)) {
    store_.requireWritable();
    // The writer only works inside a transaction that is already open.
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
    // reset lets the one prepared statement be used again for the next row.
    insert_->reset();
    // The next id is raised once, by finish, rather than per row. For example, puts of 4, 9 and 7
    // make finish raise it to 10.
    maxId_ = std::max(maxId_, id);
}

void RecordStore::RawWriter::finish() {
    // Nothing was put since the last finish, so there is nothing to raise.
    if (maxId_ == 0)
        return;
    store_.raiseNextId(def_.name, maxId_ + 1);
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
    // Unlike get, this does not parse, so damaged text is answered as it is stored.
    return std::string(q.text(0));
}

void RecordStore::remove(std::string_view store, std::int64_t id) {
    const auto& def = requireStore(store);
    // An id that does not exist deletes nothing and raises no error.
    requireWritable();
    Statement q(db_, "DELETE FROM " + sqlName(def.name) + " WHERE id=?1");
    q.bind(1, id);
    q.step();
}

Json RecordStore::listRecords(const StoreDef& def, const std::string& where,
                              const std::function<void(void*)>& bind) {
    // Lists of students carry each photo as its address, never the image itself.
    Statement q(db_, "SELECT id, data FROM " + sqlName(def.name) + where + " ORDER BY id");
    // The Statement goes to bind as a void pointer; getByIndex's callback casts it back.
    bind(&q);
    Json out = Json::array();
    // A record that cannot be read is left out (unreadable_records.h): one such record must not
    // stop every page that lists its store.
    while (q.step())
        if (auto record = listedRecord(def.photos, q.integer(0), q.text(1)))
            out.push_back(std::move(*record));
    return out;
}

Json RecordStore::getAll(std::string_view store) {
    const auto& def = requireStore(store);
    // Only stores with photos go through the cache, and the caller gets a copy of the cached list.
    if (def.photos)
        return *cachedList(def);
    return listRecords(def, "", [](void*) {});
}

Json RecordStore::getAllFields(std::string_view store, const std::vector<std::string>& fields) {
    const auto& def = requireStore(store);
    // SQLite picks the fields out of the stored text; only those small values are parsed here.
    std::string sql = "SELECT id";
    // Each field becomes a numbered parameter: fields {"name", "class"} give "SELECT id, data ->
    // ?1, data -> ?2". The -> operator answers JSON text, and NULL when the field is absent.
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
            // One unreadable field drops the whole record.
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
    // ?1 is the type tag the value must have ('t' for text, 'n' for number), and ?2 is the value
    // itself.
    return listRecords(def, " WHERE " + keyTypeExpr(*idx) + " = ?1 AND " + keyValueExpr(*idx) + " = ?2",
                       [&](void* p) {
                           auto& q = *static_cast<Statement*>(p);
                           if (value.is_string()) {
                               q.bind(1, std::string_view("t")).bind(2, value.get_ref<const std::string&>());
                           } else {
                               q.bind(1, std::string_view("n"));
                               // Floats are bound as doubles and all other numbers as 64-bit
                               // integers.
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
        raiseNextId(def.name, nextId(def.name));
        // A table with triggers is emptied row by row, each row's index keys computed from its
        // text again (the photos!); without them SQLite drops its pages whole. So the triggers
        // (which count the store's changes) step aside for the moment, and the change is counted
        // once here.
        std::vector<std::pair<std::string, std::string>> triggers; // name, sql
        {
            // The SQL of each trigger on this table is kept, so the trigger can be created again
            // after the delete.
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
        // A store without triggers keeps no counts, so nothing is raised. Otherwise both counts go
        // up once, and the clear invalidates cached lists and any kept action.
        if (!triggers.empty()) {
            Statement count(db_, "UPDATE sorvint_change_count SET changes = changes + 1 WHERE store = ?1");
            count.bind(1, def.name);
            count.step();
            exec("UPDATE sorvint_total_changes SET changes = changes + 1");
        }
    });
}

std::int64_t RecordStore::count(std::string_view store) {
    // Unreadable records are counted too, since only rows are counted and none is parsed.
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

// Only a photo whose JSON type is text is answered; any other type, or no photo, gives nullopt.
std::optional<std::string> RecordStore::studentPhoto(std::int64_t id) {
    Statement q(db_, "SELECT json_extract(data,'$.photo') FROM students WHERE id=?1 AND "
                     "json_type(data,'$.photo')='text'");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return std::string(q.text(0));
}

} // namespace sorvint
