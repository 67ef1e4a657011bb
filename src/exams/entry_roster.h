#pragma once

#include "../common/decimal_text.h"
#include "../store/record_store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvint {

// What every save of the marks entry page checks its rows against: the class as it is stored now
// and its students now. A row for a student who has left the class meanwhile (promoted, deleted)
// is not written, so a save never brings back what another page removed.
struct ClassRoster {
    Json classRecord;
    std::map<std::int64_t, Json> students;

    // Throws RefusedError when the class no longer exists.
    static ClassRoster load(RecordStore& store, std::int64_t classId);
    const Json* student(std::int64_t id) const;
};

std::string studentName(const Json& student);

// How a save of several rows went. Rows are written in order inside one transaction; a row the
// rules refuse stops the save there, and the rows before it stay written.
struct EntryOutcome {
    int saved = 0;
    std::optional<Json> stoppedAt;        // {"studentId", "key" (a cell), "message"}
    std::vector<std::int64_t> notInClass; // students of rows left out: no longer in the class

    Json json() const; // {"saved", "stoppedAt": ... or null, "notInClass": [...]}
};

// A stop of the whole save at one row (or one cell of it).
struct RowRefused {
    std::int64_t studentId;
    std::string key;
    std::string message;

    Json json() const; // {"studentId", "key", "message"}
};

// Walks the rows of a save in order. A row whose student is no longer in the class is left out
// (notInClass); `write(row, studentId, student)` checks and writes every other row and answers
// whether it counts as saved; a RowRefused it throws stops the walk there (stoppedAt). Call it
// inside the save's transaction.
using RowWriter = std::function<bool(const Json& row, std::int64_t studentId, const Json& student)>;
EntryOutcome saveRows(const ClassRoster& roster, const Json& rows, const RowWriter& write);

// Writes a student's record of a store: the stored one in `records` or, without one, `fresh`, with
// `fields` laid over it; `records` then holds it as written.
void writeStudentRecord(RecordStore& store, const char* storeName, std::map<std::int64_t, Json>& records,
                        std::int64_t studentId, Json fresh, const Json& fields);

// The student id of a row, or RefusedError.
std::int64_t rowStudentId(const Json& row);

// What a number cell of a row holds, read exactly: nothing for an empty cell; RowRefused (with the
// message built from `what`, e.g. "Asha's marks") when it cannot be read, is below zero or, with a
// maximum, above it.
struct NumberCheck {
    std::int64_t studentId;
    std::string key;
    std::string what;               // "Asha's marks", "Asha's marks in Drawing"
    std::optional<Decimal> maximum; // none: no upper limit
    std::string overMaximum;        // the message for a number above the maximum
};
std::optional<Decimal> readNumberCell(const Json& cell, bool unreadable, const NumberCheck& check);

// The days of a school year a count of days may hold: a whole number from 0 to this.
constexpr int kMostDaysInYear = 366;

// A count of days (working days, days present): nothing when empty; RowRefused when it cannot be
// read, is below zero, has a fraction or is above kMostDaysInYear.
std::optional<int> readDaysCell(const Json& cell, bool unreadable, std::int64_t studentId,
                                const std::string& key, const std::string& what);

// A calendar day cell ("2025-03-31"), or nothing when empty; RowRefused when not a day.
Json readDayCell(const Json& cell, std::int64_t studentId, const std::string& key, const std::string& what);

} // namespace sorvint
