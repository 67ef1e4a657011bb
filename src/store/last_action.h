#pragma once

#include "../common/json.h"
#include "record_store.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sorvint {

// The newest destructive action (a cascade delete, a removal, an import or promotion, a restore, a
// full reset), kept beside the stores so that it can be undone while nothing has been written
// after it. A record-level action keeps the text every record it touched had before it; a
// whole-school action keeps the name of the snapshot taken before it. Its tables
// (sorvint_kept_action*) are never in a backup, the summary or a count; a newer action replaces it.
// Action numbers only ever grow.

// How an action is undone: its records put back, or its snapshot restored. Promotion and import are
// record-level actions that also have an undo of their own (undo_change.h), dropped when this one
// undoes them.
enum class ActionKind { Records, Promotion, Import, Snapshot };

// What a destructive command answers so that its toast can offer the undo: {id, what}; an action
// that touched nothing keeps nothing (id 0, answered as null).
struct ActionUndo {
    std::int64_t id = 0;
    std::string what; // "Class 10 deleted"
};
Json undoJson(const ActionUndo& undo);

// Runs `change` in one transaction and keeps, in the same transaction, the text every record it
// wrote or deleted had before it, whatever path wrote it (temporary triggers on every store watch
// the connection). `at` is the ISO moment of the action.
ActionUndo keepRecordsAction(RecordStore& store, const std::string& what, const std::string& at,
                             const std::function<void()>& change, ActionKind kind = ActionKind::Records);

// Keeps a whole-school action whose snapshot was taken before it. Runs inside the action's own
// transaction, after its writes.
ActionUndo keepSnapshotAction(RecordStore& store, const std::string& what, const std::string& at,
                              const std::string& snapshotName);

// Every write to any store raises it (kept by triggers): "nothing written since" is exact.
std::int64_t totalChanges(RecordStore& store);

// The newest action: null, or {id, what, at, undoable, reason (null when undoable)}.
Json lastAction(RecordStore& store, const std::string& snapshotsDir);

// Undoes the newest action, numbered `id`, in one transaction: its records come back with their
// ids and text and what it added goes, or the records of its snapshot are put back; the numbering
// never goes down. Refused (RefusedError, saying why) when `id` is not the newest action, when it
// was undone already, when anything was written since, or when its snapshot is gone. Must run
// outside a transaction (a snapshot is attached to the connection). Answers {what}.
Json undoLastAction(RecordStore& store, std::int64_t id, const std::string& snapshotsDir);

} // namespace sorvint
