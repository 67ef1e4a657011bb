/*
 * dailyWorkDue only reports what is still missing for the day. takeDailySnapshot reuses or takes
 * the day's daily snapshot, then rotates the folder. Last, it copies that snapshot when a second
 * folder is set and has not had today's copy.
 */
#include "daily_snapshot.h"

#include "snapshots.h"

#include <filesystem>

namespace sorvint {

namespace {

// The newest daily snapshot of `today`, if any.
const SnapshotEntry* dailyOf(const std::vector<SnapshotEntry>& newestFirst, const CalendarDay& today) {
    for (const auto& e : newestFirst)
        if (e.kind == kSnapshotDaily && e.day == today)
            return &e;
    return nullptr;
}

} // namespace

DailyWork dailyWorkDue(const std::string& dir, const SecondFolder& second, const CalendarDay& today) {
    DailyWork work;
    work.snapshot = dailyOf(listSnapshots(dir), today) == nullptr;
    const SecondFolderState s = second.state();
    work.copy = !s.folder.empty() && s.lastCopyDay != today;
    return work;
}

DailyOutcome takeDailySnapshot(RecordStore& from, const std::string& dir, SecondFolder& second,
                               const CalendarDay& today, std::chrono::system_clock::time_point now) {
    DailyOutcome out;
    const auto listed = listSnapshots(dir);
    // An existing daily snapshot of today is reused, so a second call on the same day takes none.
    if (const SnapshotEntry* had = dailyOf(listed, today)) {
        out.name = had->name;
    } else {
        out.name = takeSnapshot(from, dir, {kSnapshotDaily, "Daily", today}, now).name;
        out.taken = true;
    }
    // Rotation runs whether or not a snapshot was just taken.
    rotateSnapshots(dir, today);
    const SecondFolderState s = second.state();
    if (!s.folder.empty() && s.lastCopyDay != today)
        out.copied = second.copyIn((std::filesystem::path(dir) / out.name).string(), today, now);
    return out;
}

} // namespace sorvint
