#pragma once

#include "../common/calendar.h"
#include "../common/json.h"
#include "record_store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvint {

// Copies of the whole school that the program keeps by itself in the data folder's `snapshots`
// folder: one each day and one before every step that replaces or deletes many records, so that a
// wrong click is never final. A snapshot is a consistent copy of the store file made through
// SQLite's online backup (never a file copy of the live file), written under a work name and
// renamed into place only once whole, so a crash leaves no half-written entry in the list. Each
// file carries what the list shows of it in a table of its own (`sorvint_snapshot`), which no store
// command reads.

// Why a snapshot was taken. The kinds are fixed words; `why` is the text the list shows
// ("Daily", "Before promotion Class 5 → Class 6").
struct SnapshotAbout {
    std::string kind; // see the kSnapshot* words below
    std::string why;
    // The calendar day the copy belongs to, for the daily one (the page's day); other kinds take
    // the UTC day of their moment.
    std::optional<CalendarDay> day;
};

constexpr const char* kSnapshotDaily = "daily";
constexpr const char* kSnapshotBeforeStep = "before"; // a restore, reset, promotion, import, delete
constexpr const char* kSnapshotYearStart = "year";    // before a school year starts: kept for good

struct SnapshotEntry {
    std::string name; // the file's name in the folder, which is also how commands name it
    std::string at;   // ISO moment, UTC ("2026-12-16T05:03:06.000Z")
    CalendarDay day;  // what the rotation counts by
    std::string kind;
    std::string why;
    std::uint64_t size = 0; // bytes on disk
    // Records in the copy: students, classes, feePayments, marks.
    Json counts = Json::object();
};

// The answer a page draws a list entry from.
Json snapshotJson(const SnapshotEntry& entry);

// Copies `from` (any connection to the live file, outside a transaction of its own writing) into a
// new snapshot in `dir`, creating the folder. Throws StoreError when the copy cannot be made (a full
// disk says so), with no file left behind.
SnapshotEntry takeSnapshot(RecordStore& from, const std::string& dir, const SnapshotAbout& about,
                           std::chrono::system_clock::time_point at);

// Every whole snapshot in `dir`, newest first; work files and files that cannot be read are left
// out.
std::vector<SnapshotEntry> listSnapshots(const std::string& dir);

// The listed snapshot of that name; RefusedError for any name the folder does not list.
SnapshotEntry listedSnapshot(const std::string& dir, const std::string& name);

// The path of the listed snapshot of that name; RefusedError for any name the folder does not
// list (a name from a request never reaches a path otherwise).
std::string snapshotPath(const std::string& dir, const std::string& name);
// The path of a snapshot listedSnapshot has found.
std::string snapshotPath(const std::string& dir, const SnapshotEntry& listed);

// Removes the work files a snapshot cut off (the program killed while writing it) left in `dir`:
// for the start of the program, which owns the folder alone, before any snapshot is begun.
void removeSnapshotWorkFiles(const std::string& dir);

// Which snapshots the rotation drops on `today`: every snapshot of the last 7 days is kept, then
// the newest of each calendar month for 12 months, and year-start snapshots for good.
std::vector<std::string> snapshotsToDrop(const std::vector<SnapshotEntry>& entries, const CalendarDay& today);

// Removes what the rotation drops; answers the names removed.
std::vector<std::string> rotateSnapshots(const std::string& dir, const CalendarDay& today);

// Puts the records of the snapshot file at `path` in place of the live ones, in one transaction:
// every declared store as the copy holds it, same ids and same text; the numbering of the stores
// never goes down. The undo data beside the stores is not touched here. `around`, when given, runs
// inside that transaction and calls `replace` itself, so that what must land with the restore (or
// stop it) lands in the same transaction.
using AroundReplace = std::function<void(const std::function<void()>& replace)>;
void restoreSnapshotInto(RecordStore& live, const std::string& path, const AroundReplace& around = {});

} // namespace sorvint
