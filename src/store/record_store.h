#pragma once

#include "../common/json.h"
#include "../common/record_id.h"
#include "schema.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace sorvint {

class Statement;

// The address under which lists show a stored photo ("photo/<id>?v=<tag>"), empty for no photo.
std::string listedPhotoAddress(std::int64_t studentId, std::string_view photo);

// The persistent record store: one SQLite file, one table per declared store holding each record
// as JSON text, type-aware expression indexes, and a table of next ids that never go down.
// Not thread-safe: callers serialise access.
class RecordStore {
  public:
    enum class Open {
        ReadWrite, // creating the file if needed, upgrading it
        ReadOnly,  // an existing file, as it is (a second connection that only reads)
        Checked,   // ReadWrite after a quick check of the file; a damaged file opens ReadOnly
    };
    // Throws StoreError when the file cannot be opened at all.
    explicit RecordStore(const std::string& path, Open open = Open::ReadWrite);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Generic operations; `store` must be a declared store name (RefusedError otherwise).
    std::int64_t add(std::string_view store, Json record);
    std::int64_t put(std::string_view store, Json record);
    std::optional<Json> get(std::string_view store, std::int64_t id);
    void remove(std::string_view store, std::int64_t id);
    Json getAll(std::string_view store);
    Json getByIndex(std::string_view store, std::string_view index, const Json& value);
    // Every record of a store in key order with only `id` and the named top-level fields (those it
    // has): for rules that read a few fields of many records. Field names come from code.
    Json getAllFields(std::string_view store, const std::vector<std::string>& fields);
    void clear(std::string_view store);
    std::int64_t count(std::string_view store);
    std::int64_t nextId(std::string_view store);

    // Writes a record given as the compact JSON text of an object whose `id` member is `id`, already
    // checked by the caller (a restore writes hundreds of megabytes of photos this way without
    // parsing them again). Replaces any record with that id and moves the numbering past it.
    void putRaw(std::string_view store, std::int64_t id, std::string_view text);

    // Writes many records of one store as putRaw does, inside the caller's transaction, through one
    // prepared statement; the numbering moves past the largest id written when finish() is called.
    // A restore writes tens of thousands of records this way.
    class RawWriter {
      public:
        RawWriter(RecordStore& store, std::string_view storeName);
        ~RawWriter();
        RawWriter(const RawWriter&) = delete;
        RawWriter& operator=(const RawWriter&) = delete;
        void put(std::int64_t id, std::string_view text);
        void finish();

      private:
        RecordStore& store_;
        const StoreDef& def_;
        std::unique_ptr<Statement> insert_;
        std::int64_t maxId_ = 0;
    };

    // One record whole as its stored JSON text, or nothing.
    std::optional<std::string> getRaw(std::string_view store, std::int64_t id);

    // Every record whole (photos included), in key order, as its stored JSON text.
    void forEachRaw(std::string_view store, const std::function<void(std::int64_t, std::string_view)>& fn);

    // The stored photo text of a student, or nothing.
    std::optional<std::string> studentPhoto(std::int64_t id);

    // The cache: a value computed from one store's records, held until that store changes (from this
    // connection or any other) for the stores that count their changes: students, fee payments and
    // transport payments. Never cached inside a transaction, so a rollback cannot leave a wrong value
    // behind.
    template <typename T, typename Build>
    std::shared_ptr<const T> cached(std::string_view store, const std::string& name, Build&& build) {
        return std::static_pointer_cast<const T>(
            cachedValue(store, name,
                        [&]() -> std::shared_ptr<const void> { return std::make_shared<const T>(build()); }));
    }

    // Every student as lists carry them (photo addresses, never images), in key order; cached.
    std::shared_ptr<const Json> listedStudents();

    // The file's path, and whether the quick check at opening found it damaged (it is then open
    // for reading only and every write is refused with damageMessage()).
    const std::string& path() const { return path_; }
    // A second connection to the same file for commands that only read, beside this one's writes:
    // open for reading only, damaged as this one is, and any write through it is a fault.
    std::unique_ptr<RecordStore> reader() const;
    bool damaged() const { return !damage_.empty(); }
    std::string damageMessage() const;
    // Throws StoreError when the store cannot be written (damaged, open for reading only).
    void requireWritable() const;

    // Runs fn inside one transaction (a savepoint when nested): all of it lands, or none of it.
    // The outermost level takes the write lock at its start, so that a change that reads before it
    // writes waits for another writer (up to the busy timeout) instead of failing midway.
    template <typename F> decltype(auto) transaction(F&& fn) { return run(Savepoint::Kind::Write, fn); }

    // Runs fn on one snapshot of the records without taking the write lock (an export).
    template <typename F> decltype(auto) readTransaction(F&& fn) { return run(Savepoint::Kind::Read, fn); }

    void exec(const std::string& sql);
    sqlite3* handle() { return db_; }

    class Savepoint {
      public:
        enum class Kind { Write, Read };
        explicit Savepoint(RecordStore& s, Kind kind = Kind::Write);
        ~Savepoint();
        void release();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;

      private:
        RecordStore& store_;
        std::string name_; // empty for the outermost level, a plain transaction
        bool done_ = false;
    };

  private:
    template <typename F> decltype(auto) run(Savepoint::Kind kind, F&& fn) {
        Savepoint sp(*this, kind);
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            sp.release();
        } else {
            decltype(auto) r = fn();
            sp.release();
            return r;
        }
    }

    void open(int flags);
    const StoreDef& requireStore(std::string_view store) const;
    std::shared_ptr<const void> cachedValue(std::string_view store, const std::string& name,
                                            const std::function<std::shared_ptr<const void>()>& build);
    std::int64_t write(const StoreDef& def, Json record, bool mustBeNew);
    // The store's next id becomes at least `next`; the numbering never goes down.
    void raiseNextId(const std::string& store, std::int64_t next);
    std::shared_ptr<const Json> cachedList(const StoreDef& def);
    Json listRecords(const StoreDef& def, const std::string& where, const std::function<void(void*)>& bind);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string damage_; // what the quick check found, empty for a sound file
    bool reader_ = false;
    int savepointDepth_ = 0;
    // Values cached between reads, with the change count of their store they were computed at.
    struct Cached {
        std::int64_t changes = -1;
        std::shared_ptr<const void> value;
    };
    std::map<std::string, Cached> cache_;
};

} // namespace sorvint
