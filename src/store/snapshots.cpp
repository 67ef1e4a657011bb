/*
 * Makes, lists, rotates and restores snapshot files. takeSnapshot copies the live store through
 * SQLite's backup API into a ".part" file, writes the metadata table into it and then renames it
 * to its final ".sqlite" name. listSnapshots reads that table from each ".sqlite" file through
 * readEntry and sorts the entries with takenAfter. listedSnapshot and snapshotPath resolve a name
 * only through that list. snapshotsToDrop picks what rotation removes and rotateSnapshots deletes
 * it. restoreSnapshotInto attaches a snapshot file and replaces every declared store from it.
 */
#include "snapshots.h"

#include "../common/errors.h"
#include "../common/iso_moment.h"
#include "schema.h"
#include "sql_names.h"
#include "statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace sorvint {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".sqlite";
constexpr const char* kWorkSuffix = ".part";

// The counts the list shows, by their name in the answer and their store.
const std::pair<const char*, const char*> kCounted[] = {
    {"students", "students"}, {"classes", "classes"}, {"feePayments", "feePayments"}, {"marks", "marks"}};

// An open SQLite connection that closes itself.
struct Connection {
    sqlite3* db = nullptr;
    Connection(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even when it fails; that handle is read for
            // the message and closed. A null handle means no memory could be allocated.
            std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            db = nullptr;
            throw StoreError("The copy " + path + " cannot be opened: " + msg);
        }
        // Waits up to 5000 ms for another connection's lock before SQLite answers busy.
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    void exec(const std::string& sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            // The message from sqlite3_exec comes first; sqlite3_errmsg is used only when it gave
            // none.
            throw failure(rc, msg);
        }
    }
    static StoreError failure(int rc, const std::string& msg) {
        // Masking with 0xff reduces an extended result code to its primary one, so every variant
        // of a full disk gets the plain message.
        if ((rc & 0xff) == SQLITE_FULL)
            return StoreError("The disk is full: the copy of the records could not be written. Free some "
                              "space on the disk and try again.");
        return storeFailure(rc, msg);
    }
};

bool tableExists(sqlite3* db, const std::string& schemaName, const std::string& table) {
    // schemaName selects which attached database's catalogue is searched: "main" here,
    // "sorvint_copy" during a restore.
    Statement q(db, "SELECT 1 FROM " + schemaName + ".sqlite_master WHERE type='table' AND name=?1");
    q.bind(1, table);
    return q.step();
}

std::string fileStamp(std::chrono::system_clock::time_point at) {
    // "2026-12-16T05:03:06.123Z" → "20261216-050306-123": sorts as the moments do.
    std::string iso = isoMoment(at);
    std::string out;
    for (char c : iso.substr(0, 23))
        if (c >= '0' && c <= '9')
            out += c;
    // The digit string is cut as 8 date digits, 6 time digits and 3 millisecond digits.
    return out.substr(0, 8) + "-" + out.substr(8, 6) + "-" + out.substr(14, 3);
}

CalendarDay utcDay(const std::string& iso) {
    auto day = CalendarDay::parse(std::string_view(iso).substr(0, 10));
    // A moment that does not parse falls back to 1970-01-01. Rotation then treats the entry as far
    // outside the 12-month window.
    return day ? *day : CalendarDay{1970, 1, 1};
}

// Whether `a` was taken after `b`. Copies of the same moment are told apart by the number their
// names carry ("...-before.sqlite", then "...-before-2.sqlite", ... "-10"): the longer name, or the
// same length and later in text order, is the later copy.
bool takenAfter(const SnapshotEntry& a, const SnapshotEntry& b) {
    if (a.at != b.at)
        return a.at > b.at;
    if (a.name.size() != b.name.size())
        return a.name.size() > b.name.size();
    // Same moment and same length: text order decides, e.g. "-before-3" after "-before-2".
    return a.name > b.name;
}

std::optional<SnapshotEntry> readEntry(const fs::path& file) {
    try {
        // Any failure in here (the file does not open, or it has no sorvint_snapshot table) lands
        // in the catch. Such a file is left out of the list rather than failing the whole listing.
        Connection c(file.string(), SQLITE_OPEN_READONLY);
        SnapshotEntry e;
        e.name = file.filename().string();
        std::map<std::string, std::string> about;
        Statement q(c.db, "SELECT key, value FROM sorvint_snapshot");
        while (q.step())
            about[std::string(q.text(0))] = std::string(q.text(1));
        // Without both "at" and "kind" the file is not treated as a snapshot.
        if (!about.count("at") || !about.count("kind"))
            return std::nullopt;
        e.at = about["at"];
        e.kind = about["kind"];
        e.why = about["why"];
        auto day = CalendarDay::parse(about["day"]);
        // A missing or unreadable "day" falls back to the UTC day of "at", the same rule
        // takeSnapshot applies.
        e.day = day ? *day : utcDay(e.at);
        // Counts that are absent or not a JSON object become an empty object.
        e.counts = Json::parse(about.count("counts") ? about["counts"] : "{}", nullptr, false);
        if (!e.counts.is_object())
            e.counts = Json::object();
        std::error_code ec;
        e.size = fs::file_size(file, ec);
        return e;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

Json snapshotJson(const SnapshotEntry& e) {
    return {{"name", e.name}, {"at", e.at},     {"day", e.day.text()}, {"kind", e.kind},
            {"why", e.why},   {"size", e.size}, {"counts", e.counts}};
}

SnapshotEntry takeSnapshot(RecordStore& from, const std::string& dir, const SnapshotAbout& about,
                           std::chrono::system_clock::time_point at) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw StoreError("The snapshots folder " + dir + " cannot be made: " + ec.message());
    // The stem is, for example, "20261216-050306-123-daily".
    std::string stem = fileStamp(at) + "-" + about.kind;
    fs::path target = fs::path(dir) / (stem + kExtension);
    // Numbering starts at 2, so a clash gives "...-daily-2.sqlite", then "-3", and so on.
    for (int n = 2; fs::exists(target); ++n)
        target = fs::path(dir) / (stem + "-" + std::to_string(n) + kExtension);
    const fs::path work = target.string() + kWorkSuffix;
    auto removeWork = [&] {
        std::error_code ignored;
        fs::remove(work, ignored);
        fs::remove(work.string() + "-journal", ignored);
    };
    // Clears any work file, and its SQLite journal, left by an earlier cut-off attempt at this
    // same name.
    removeWork();
    SnapshotEntry entry;
    try {
        {
            Connection copy(work.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            sqlite3_backup* b = sqlite3_backup_init(copy.db, "main", from.handle(), "main");
            if (!b)
                throw Connection::failure(sqlite3_errcode(copy.db), sqlite3_errmsg(copy.db));
            // A step of -1 copies every page at once. finish always runs to free the backup; the
            // result of the step decides success.
            int rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE)
                throw Connection::failure(rc, sqlite3_errstr(rc));
            // The copy stands alone: no write-ahead log beside it, so it opens read-only anywhere.
            copy.exec("PRAGMA journal_mode=DELETE");
            Json counts = Json::object();
            // The counts come from the copy itself, so they describe exactly what the file holds.
            // A store with no table counts 0.
            for (const auto& [key, store] : kCounted) {
                std::int64_t n = 0;
                if (tableExists(copy.db, "main", store)) {
                    Statement q(copy.db, "SELECT count(*) FROM " + sqlName(store));
                    q.step();
                    n = q.integer(0);
                }
                counts[key] = n;
            }
            entry.at = isoMoment(at);
            entry.kind = about.kind;
            entry.why = about.why;
            entry.day = about.day ? *about.day : utcDay(entry.at);
            entry.counts = counts;
            copy.exec("BEGIN");
            // Replaces any table of that name already present in the copied file before the
            // metadata is written.
            copy.exec("DROP TABLE IF EXISTS sorvint_snapshot");
            copy.exec("CREATE TABLE sorvint_snapshot (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
            Statement put(copy.db, "INSERT INTO sorvint_snapshot (key, value) VALUES (?1, ?2)");
            // The keys go in map order. All five rows commit together, so readEntry sees either
            // all of them or none.
            for (const auto& [k, v] : std::map<std::string, std::string>{{"at", entry.at},
                                                                         {"kind", entry.kind},
                                                                         {"why", entry.why},
                                                                         {"day", entry.day.text()},
                                                                         {"counts", counts.dump()}}) {
                put.bind(1, k).bind(2, v);
                put.step();
                put.reset();
            }
            copy.exec("COMMIT");
        }
        // This rename throws fs::filesystem_error on failure, which the next handler turns into a
        // StoreError after removing the work files.
        fs::rename(work, target);
    } catch (const fs::filesystem_error& e) {
        removeWork();
        throw StoreError(std::string("The copy of the records could not be written: ") + e.what());
    } catch (...) {
        removeWork();
        throw;
    }
    entry.name = target.filename().string();
    // Size is read from the final file.
    entry.size = fs::file_size(target, ec);
    return entry;
}

std::vector<SnapshotEntry> listSnapshots(const std::string& dir) {
    std::vector<SnapshotEntry> out;
    std::error_code ec;
    // A folder that is missing or unreadable yields an empty list.
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        // A work file such as "x.sqlite.part" has the extension ".part", so it never passes this
        // test.
        if (!item.is_regular_file(ec) || item.path().extension() != kExtension)
            continue;
        if (auto e = readEntry(item.path()))
            out.push_back(std::move(*e));
    }
    std::sort(out.begin(), out.end(), takenAfter);
    return out;
}

SnapshotEntry listedSnapshot(const std::string& dir, const std::string& name) {
    for (auto& e : listSnapshots(dir))
        if (e.name == name)
            return std::move(e);
    throw RefusedError("There is no snapshot named " + name);
}

std::string snapshotPath(const std::string& dir, const std::string& name) {
    return snapshotPath(dir, listedSnapshot(dir, name));
}

std::string snapshotPath(const std::string& dir, const SnapshotEntry& listed) {
    return (fs::path(dir) / listed.name).string();
}

void removeSnapshotWorkFiles(const std::string& dir) {
    std::error_code ec;
    std::vector<fs::path> work;
    // Paths are gathered first and removed afterwards, so deleting does not disturb the iteration.
    // Matching covers the work file and SQLite's "-journal" beside it.
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        const std::string name = item.path().filename().string();
        if (name.ends_with(kWorkSuffix) || name.ends_with(std::string(kWorkSuffix) + "-journal"))
            work.push_back(item.path());
    }
    for (const auto& path : work)
        fs::remove(path, ec);
}

std::vector<std::string> snapshotsToDrop(const std::vector<SnapshotEntry>& entries,
                                         const CalendarDay& today) {
    const long long todayN = daysFromCivil(today.year, today.month, today.day);
    // Months are numbered as year × 12 + month − 1; December 2026 is 24323. A month stays in the
    // window while monthN − m < 12, so on 2026-12-16 January 2026 (24312) is kept and December
    // 2025 (24311) is not.
    const int monthN = today.year * 12 + today.month - 1;
    // The newest snapshot of each of the last 12 months stays.
    std::map<int, const SnapshotEntry*> newestOfMonth;
    // The newest of each month is chosen over all entries, year-start and recent ones included. If
    // that newest entry is one of the last 7 days, the older entries of that month have no month
    // protection.
    for (const auto& e : entries) {
        const int m = e.day.year * 12 + e.day.month - 1;
        auto& slot = newestOfMonth[m];
        if (!slot || takenAfter(e, *slot))
            slot = &e;
    }
    std::vector<std::string> drop;
    for (const auto& e : entries) {
        if (e.kind == kSnapshotYearStart)
            continue;
        const long long age = todayN - daysFromCivil(e.day.year, e.day.month, e.day.day);
        // Ages 0–6 are kept: on 2026-12-16 a copy from 2026-12-10 stays, while one from 2026-12-09
        // goes on to the month test. A future day gives a negative age and is kept.
        if (age < 7)
            continue;
        const int m = e.day.year * 12 + e.day.month - 1;
        // Every entry's month was filled in above, so this lookup finds the map slot already
        // present.
        if (monthN - m < 12 && newestOfMonth[m] == &e)
            continue;
        drop.push_back(e.name);
    }
    return drop;
}

std::vector<std::string> rotateSnapshots(const std::string& dir, const CalendarDay& today) {
    std::vector<std::string> removed;
    for (const auto& name : snapshotsToDrop(listSnapshots(dir), today)) {
        std::error_code ec;
        // Only names whose removal succeeded are reported.
        if (fs::remove(fs::path(dir) / name, ec))
            removed.push_back(name);
    }
    return removed;
}

void restoreSnapshotInto(RecordStore& live, const std::string& path, const AroundReplace& around) {
    {
        // Checked before anything changes: a copy that cannot be read changes nothing.
        Connection check(path, SQLITE_OPEN_READONLY);
        Statement q(check.db, "PRAGMA quick_check");
        // quick_check answers a single "ok" row for a sound file and otherwise its first finding,
        // which is shown in the refusal.
        if (q.step() && q.text(0) != "ok")
            throw RefusedError("The snapshot " + fs::path(path).filename().string() +
                               " is damaged and cannot be restored: " + std::string(q.text(0)));
    }
    {
        // The path is bound as a parameter, not spliced into the SQL text.
        Statement attach(live.handle(), "ATTACH DATABASE ?1 AS sorvint_copy");
        attach.bind(1, path);
        attach.step();
    }
    struct Detach {
        RecordStore& s;
        ~Detach() { sqlite3_exec(s.handle(), "DETACH DATABASE sorvint_copy", nullptr, nullptr, nullptr); }
    } detach{live};
    const auto replace = [&] {
        // A copy without sorvint_next_id contributes no term to the numbering below.
        const bool copyNumbers = tableExists(live.handle(), "sorvint_copy", "sorvint_next_id");
        for (const auto& def : storeSchema()) {
            const std::string table = sqlName(def.name);
            // Every declared store is emptied. A store the copy has no table for stays empty after
            // the restore.
            live.exec("DELETE FROM main." + table);
            if (tableExists(live.handle(), "sorvint_copy", def.name))
                live.exec("INSERT INTO main." + table + " (id, data) SELECT id, data FROM sorvint_copy." +
                          table);
            // The numbering never goes down: past every id the live store or the copy ever gave.
            Statement next(live.handle(),
                           std::string("INSERT INTO main.sorvint_next_id (store, next) VALUES (?1, max(") +
                               "coalesce((SELECT next FROM main.sorvint_next_id WHERE store = ?1), 1), " +
                               (copyNumbers ? "coalesce((SELECT next FROM sorvint_copy.sorvint_next_id WHERE "
                                              "store = ?1), 1), "
                                            : "") +
                               "coalesce((SELECT max(id) + 1 FROM main." + table +
                               "), 1))) ON CONFLICT(store) DO UPDATE SET next = excluded.next");
            // The next number is the largest of the live next, the copy's next and the highest
            // restored id + 1, each defaulting to 1. For example, live 50, copy 40 and highest id
            // 39 gives 50.
            next.bind(1, def.name);
            next.step();
        }
    };
    live.transaction([&] {
        // When around is given, replace runs only if around calls it.
        if (around)
            around(replace);
        else
            replace();
    });
}

} // namespace sorvint
