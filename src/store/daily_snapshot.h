#pragma once

#include "../common/calendar.h"
#include "record_store.h"
#include "second_folder.h"

#include <chrono>
#include <string>

namespace sorvint {

// The day's housekeeping of the snapshots folder, at the first page start of each day: the daily
// snapshot, the rotation, and the copy into the clerk's second folder. `today` is always the page's
// calendar day, never the machine's.

struct DailyWork {
    bool snapshot = false; // no daily snapshot of the day in the folder yet
    bool copy = false;     // a second folder is set and has not had the day's copy
    bool any() const { return snapshot || copy; }
};

// What is left to do on `today`.
DailyWork dailyWorkDue(const std::string& dir, const SecondFolder& second, const CalendarDay& today);

struct DailyOutcome {
    bool taken = false; // the day's snapshot was taken now
    std::string name;   // the day's snapshot (taken now or earlier); "" when there is none
    bool copied = false;
};

// Takes the day's snapshot of `from` when `dir` has none of kind daily for `today`, rotates `dir`,
// then copies the day's snapshot into the second folder when one is set and has not had it yet. A
// snapshot that cannot be taken throws StoreError (nothing is left behind); a copy that cannot be
// made is recorded in the second folder's status, and the snapshot stays.
DailyOutcome takeDailySnapshot(RecordStore& from, const std::string& dir, SecondFolder& second,
                               const CalendarDay& today, std::chrono::system_clock::time_point now);

} // namespace sorvint
