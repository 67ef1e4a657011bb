#pragma once

#include "last_action.h"
#include "record_store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace sorvint {

// The steps that replace or delete many records wait for a snapshot of the school first, and are
// kept as the newest action so that they can be undone. A snapshot that cannot be taken stops the
// step with its message (StoreError) before anything changes.

using Moment = std::chrono::system_clock::time_point;

// Takes the snapshot a step waits for (kind "before", `why` as the list shows it); answers its name.
std::string snapshotBefore(RecordStore& from, const std::string& snapshotsDir, const std::string& why,
                           Moment at);

// Deletes every record of every store after a snapshot "Before full reset"; kept as "Full reset".
ActionUndo resetAllDataKept(RecordStore& store, const std::string& snapshotsDir, Moment at);

// Puts the records of the listed snapshot `name` in place of the live ones after a snapshot "Before
// restoring the copy of <dd/mm/yyyy hh:mm>" (its moment in the zone utcOffsetMinutes east of UTC);
// kept as "Restore of the copy of <dd/mm/yyyy hh:mm>". RefusedError for a name the list lacks.
ActionUndo restoreSnapshotKept(RecordStore& store, const std::string& snapshotsDir, const std::string& name,
                               int utcOffsetMinutes, Moment at);

// The record-level deletions, each named for its toast from the record it starts from.
enum class Deletion { Class, Subject, Activity, Student, Transport };

// Runs `change` (the deletion of record `id` with its cascade) kept for its undo: "Class 10
// deleted", "Subject Hindi deleted", "Activity Art deleted", "Student Asha Verma deleted",
// "Transport of Asha Verma removed". A class is deleted only after a snapshot "Before deleting
// Class 10". A record that is not there is left to `change` alone, and nothing is kept.
ActionUndo keepDeletion(RecordStore& store, Deletion kind, std::int64_t id, const std::string& snapshotsDir,
                        Moment at, const std::function<void()>& change);

} // namespace sorvint
