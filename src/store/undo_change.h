#pragma once

#include "record_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvint {

// The records as they stood before the last promotion, and before the last import of students, kept
// so that each can be undone. They lie in tables of their own beside the fifteen stores, so no
// summary, backup or export sees them. A new change of the same kind replaces them; a restore and a
// reset drop both.

enum class KeptSlot { Promotion, Import };

// One record the change touched, as its stored text before and after.
struct KeptRecord {
    std::string store;
    std::int64_t id = 0;
    std::optional<std::string> before; // nothing: the change added it
    std::optional<std::string> after;  // nothing: the change deleted it
};

struct KeptChange {
    std::int64_t historyId = 0; // the promotion history entry the change wrote; the import's number
    std::vector<KeptRecord> records;
};

// Keeps a change in place of any kept before; runs inside the change's own transaction.
void keepChange(RecordStore& store, const KeptChange& change, KeptSlot slot = KeptSlot::Promotion);

// Drops what is kept in every slot. `why` ("restore", "reset") is remembered so that an undo can say
// why nothing is left to undo; it is remembered only where something was kept.
void dropKeptChange(RecordStore& store, const std::string& why);

// What is kept, or nothing.
std::optional<KeptChange> keptChange(RecordStore& store, KeptSlot slot = KeptSlot::Promotion);

// Why the last kept change was dropped ("restore", "reset", "undone"), or empty text.
std::string keptChangeDropped(RecordStore& store, KeptSlot slot = KeptSlot::Promotion);

// The kept change an undo of the last `what` ("promotion", "import") numbered `id` takes back;
// refused, saying why, when nothing is kept (a restore or a reset dropped it, or there was none) or
// when `id` is not the last one.
KeptChange keptChangeToUndo(RecordStore& store, KeptSlot slot, std::int64_t id, const std::string& what);

// The first kept record that its store no longer holds as the change left it, or nothing.
std::optional<KeptRecord> firstChangedSince(RecordStore& store, const KeptChange& change);

// Puts every kept record back as it was, with its id and its text, removes what the change added,
// and forgets the change. The numbering of the stores never goes down.
void putBackKeptChange(RecordStore& store, const KeptChange& change, KeptSlot slot = KeptSlot::Promotion);

} // namespace sorvint
