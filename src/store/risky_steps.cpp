#include "risky_steps.h"

#include "../common/calendar.h"
#include "../common/field_text.h"
#include "../common/iso_moment.h"
#include "restore.h"
#include "snapshots.h"
#include "undo_change.h"

#include <cstdio>

namespace sorvint {

namespace {

std::string nameOf(RecordStore& store, const char* storeName, std::int64_t id) {
    const auto record = store.get(storeName, id);
    return record ? textOnlyField(*record, "name") : std::string();
}

} // namespace

std::string snapshotBefore(RecordStore& from, const std::string& snapshotsDir, const std::string& why,
                           Moment at) {
    return takeSnapshot(from, snapshotsDir, {kSnapshotBeforeStep, why, std::nullopt}, at).name;
}

ActionUndo resetAllDataKept(RecordStore& store, const std::string& snapshotsDir, Moment at) {
    const std::string before = snapshotBefore(store, snapshotsDir, "Before full reset", at);
    return store.transaction([&] {
        resetAllData(store);
        return keepSnapshotAction(store, "Full reset", isoMoment(at), before);
    });
}

ActionUndo restoreSnapshotKept(RecordStore& store, const std::string& snapshotsDir, const std::string& name,
                               int utcOffsetMinutes, Moment at) {
    std::string when;
    for (const auto& e : listSnapshots(snapshotsDir))
        if (e.name == name)
            when = momentText(e.at, utcOffsetMinutes);
    const std::string path = snapshotPath(snapshotsDir, name); // refuses a name the list lacks
    const std::string before =
        snapshotBefore(store, snapshotsDir, "Before restoring the copy of " + when, at);
    ActionUndo undo;
    restoreSnapshotInto(store, path, [&](const std::function<void()>& replace) {
        replace();
        // What the undo of a promotion or an import kept no longer fits the records put back.
        dropUndoChanges(store, "restore");
        undo = keepSnapshotAction(store, "Restore of the copy of " + when, isoMoment(at), before);
    });
    return undo;
}

ActionUndo keepDeletion(RecordStore& store, Deletion kind, std::int64_t id, const std::string& snapshotsDir,
                        Moment at, const std::function<void()>& change) {
    std::string what;
    switch (kind) {
    case Deletion::Class: {
        if (!store.get("classes", id))
            break;
        const std::string name = nameOf(store, "classes", id);
        snapshotBefore(store, snapshotsDir, "Before deleting " + name, at);
        what = name + " deleted";
        break;
    }
    case Deletion::Subject:
        if (store.get("subjects", id))
            what = "Subject " + nameOf(store, "subjects", id) + " deleted";
        break;
    case Deletion::Activity:
        if (store.get("oaSubjects", id))
            what = "Activity " + nameOf(store, "oaSubjects", id) + " deleted";
        break;
    case Deletion::Student:
        if (store.get("students", id))
            what = "Student " + nameOf(store, "students", id) + " deleted";
        break;
    case Deletion::Transport:
        if (const auto assignment = store.get("studentTransport", id)) {
            const auto studentId = assignment->value("studentId", Json());
            const auto student = studentId.is_number_integer()
                                     ? store.get("students", studentId.get<std::int64_t>())
                                     : std::nullopt;
            what = "Transport of " + (student ? textOnlyField(*student, "name") : std::string("a student")) +
                   " removed";
        }
        break;
    }
    if (what.empty()) {
        change();
        return {};
    }
    return keepRecordsAction(store, what, isoMoment(at), change);
}

std::string momentText(const std::string& iso, int utcOffsetMinutes) {
    const auto millis = parseMomentMillis(iso, 0);
    if (!millis)
        return iso;
    const long long local = *millis + utcOffsetMinutes * 60000LL;
    const CalendarDay day = localDay(*millis, utcOffsetMinutes);
    const long long minuteOfDay = ((local % 86400000LL + 86400000LL) % 86400000LL) / 60000LL;
    char out[32];
    std::snprintf(out, sizeof out, "%02d/%02d/%04d %02lld:%02lld", day.day, day.month, day.year,
                  minuteOfDay / 60, minuteOfDay % 60);
    return out;
}

} // namespace sorvint
