#pragma once

#include "record_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvint {

// The undo's saved change: the records as they stood before the last promotion, and before the last
// import of students, saved so that each can be undone. They lie in tables of their own beside the fifteen
// stores, so no summary, backup or export sees them. A new change of the same kind replaces them; a restore
// and a reset drop both.

enum class UndoSlot { Promotion, Import };

// One record the change touched, as its stored text before and after.
struct UndoRecord {
    std::string store;
    std::int64_t id = 0;
    std::optional<std::string> before; // nothing: the change added it
    std::optional<std::string> after;  // nothing: the change deleted it
};

struct UndoChange {
    std::int64_t historyId = 0; // the promotion history entry the change wrote; the import's number
    std::vector<UndoRecord> records;
};

// Saves a change in place of any saved before; runs inside the change's own transaction.
void saveUndoChange(RecordStore& store, const UndoChange& change, UndoSlot slot = UndoSlot::Promotion);

// Drops what is saved in every slot. `why` ("restore", "reset") is remembered so that an undo can say
// why nothing is left to undo; it is remembered only where something was saved.
void dropUndoChanges(RecordStore& store, const std::string& why);

// Drops what is saved in one slot, remembering why.
void dropUndoChange(RecordStore& store, UndoSlot slot, const std::string& why);

// What is saved, or nothing.
std::optional<UndoChange> undoChange(RecordStore& store, UndoSlot slot = UndoSlot::Promotion);

// Why the last saved change was dropped ("restore", "reset", "undone"), or empty text.
std::string undoChangeDropped(RecordStore& store, UndoSlot slot = UndoSlot::Promotion);

// The saved change an undo of the last `what` ("promotion", "import") numbered `id` takes back;
// refused, saying why, when nothing is saved (a restore or a reset dropped it, or there was none) or
// when `id` is not the last one.
UndoChange undoChangeToTakeBack(RecordStore& store, UndoSlot slot, std::int64_t id, const std::string& what);

// The first saved record that its store no longer holds as the change left it, or nothing.
std::optional<UndoRecord> firstChangedSince(RecordStore& store, const UndoChange& change);

// Puts every saved record back as it was, with its id and its text, removes what the change added,
// and forgets the change. The numbering of the stores never goes down.
void putBackUndoChange(RecordStore& store, const UndoChange& change, UndoSlot slot = UndoSlot::Promotion);

} // namespace sorvint
