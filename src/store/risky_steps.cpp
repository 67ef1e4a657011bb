/*
 * Guards the steps that replace or delete many records. Each one takes a snapshot through
 * takeSnapshot before anything changes, then runs the change and records it as the newest action.
 * That record is either a snapshot action naming the copy to go back to, or a records action
 * wrapping the change itself. Among the record deletions, only a class deletion takes a snapshot
 * first.
 */
#include "risky_steps.h"

#include "../common/field_text.h"
#include "../common/format.h"
#include "../common/iso_moment.h"
#include "restore.h"
#include "snapshots.h"
#include "undo_change.h"
namespace sorvint {

namespace {

// The record's name field as textOnlyField reads it, or empty text when no record has that id.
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
    // The snapshot is taken before the transaction opens, so a snapshot that fails throws before
    // any record is cleared.
    const std::string before = snapshotBefore(store, snapshotsDir, "Before full reset", at);
    // resetAllData opens its own transaction, which nests here as a savepoint, so the clearing and
    // the kept action land together or not at all.
    return store.transaction([&] {
        resetAllData(store);
        return keepSnapshotAction(store, "Full reset", isoMoment(at), before);
    });
}

ActionUndo restoreSnapshotKept(RecordStore& store, const std::string& snapshotsDir, const std::string& name,
                               int utcOffsetMinutes, Moment at) {
    // Looked up before anything else, so a name the list lacks is refused before any snapshot is
    // written.
    const SnapshotEntry copy = listedSnapshot(snapshotsDir, name); // refuses a name the list lacks
    const std::string when = momentText(copy.at, utcOffsetMinutes);
    const std::string path = snapshotPath(snapshotsDir, copy);
    const std::string before =
        snapshotBefore(store, snapshotsDir, "Before restoring the copy of " + when, at);
    ActionUndo undo;
    // Dropping the undo records and keeping the action happen inside the callback, after replace()
    // has put the snapshot's records in place.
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
    // The action is named from the record before change deletes it, and the name stays empty when
    // the record is missing.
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
        // A studentId that is not an integer, or that names no student, gives "a student" in the
        // text.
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
    // A missing record leaves nothing to name, so change still runs but no undo is kept.
    if (what.empty()) {
        change();
        return {};
    }
    return keepRecordsAction(store, what, isoMoment(at), change);
}

} // namespace sorvint
