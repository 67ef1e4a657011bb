/*
 * Keeps one saved change per slot in two tables: a head table whose single row (slot 1) holds the
 * live change's history id, or NULL and the reason once it is dropped, and a records table read
 * back in seq order. saveUndoChange replaces both, undoChange and undoChangeToTakeBack read them,
 * firstChangedSince compares the saved after texts with the store, and putBackUndoChange writes
 * the before texts and drops the slot. Every reader first checks that the head table exists.
 */
#include "undo_change.h"

#include "../common/errors.h"
#include "statement.h"

namespace sorvint {

namespace {

// Each slot's two tables (names from code, never from a request).
struct SlotTables {
    const char* change;
    const char* records;
};

// Any slot other than Import maps to the promotion tables.
SlotTables tablesOf(UndoSlot slot) {
    if (slot == UndoSlot::Import)
        return {"sorvint_kept_import", "sorvint_kept_import_records"};
    return {"sorvint_kept_change", "sorvint_kept_records"};
}

// A NULL column becomes nothing, so a record the change added or deleted is told apart from one
// whose text was empty.
std::optional<std::string> optionalText(const Statement& q, int col) {
    if (q.isNull(col))
        return std::nullopt;
    return std::string(q.text(col));
}

// A store that opened for reading only (a damaged file) was never upgraded: it holds no undo.
bool hasUndoTables(RecordStore& store, UndoSlot slot) {
    Statement q(store.handle(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
    q.bind(1, std::string_view(tablesOf(slot).change));
    return q.step();
}

void dropSlot(RecordStore& store, UndoSlot slot, const std::string& why) {
    const auto t = tablesOf(slot);
    // The records go first; the head row is kept, only emptied, so the reason can still be read.
    store.exec(std::string("DELETE FROM ") + t.records);
    // Only a live change is marked: dropping an already dropped slot keeps the earlier reason, so
    // a reset after an undo still reports "undone".
    Statement q(store.handle(), std::string("UPDATE ") + t.change +
                                    " SET historyId = NULL, dropped = ?1 WHERE historyId IS NOT NULL");
    q.bind(1, std::string_view(why));
    q.step();
}

} // namespace

void saveUndoChange(RecordStore& store, const UndoChange& change, UndoSlot slot) {
    const auto t = tablesOf(slot);
    // The delete, the head write and the inserts run as one transaction, so the saved records
    // always belong to the saved history id.
    store.transaction([&] {
        store.exec(std::string("DELETE FROM ") + t.records);
        // The CHECK on slot keeps one row, so OR REPLACE overwrites the previous head and clears
        // any dropped reason.
        Statement keep(store.handle(), std::string("INSERT OR REPLACE INTO ") + t.change +
                                           " (slot, historyId, dropped) VALUES (1, ?1, '')");
        keep.bind(1, change.historyId);
        keep.step();
        Statement ins(store.handle(), std::string("INSERT INTO ") + t.records +
                                          " (store, id, before, after) VALUES (?1, ?2, ?3, ?4)");
        for (const auto& r : change.records) {
            // One prepared statement serves every record, so it is reset before each record's
            // values are bound.
            ins.reset();
            ins.bind(1, std::string_view(r.store)).bind(2, r.id);
            if (r.before)
                ins.bind(3, std::string_view(*r.before));
            else
                ins.bindNull(3);
            if (r.after)
                ins.bind(4, std::string_view(*r.after));
            else
                ins.bindNull(4);
            ins.step();
        }
    });
}

void dropUndoChanges(RecordStore& store, const std::string& why) {
    store.transaction([&] {
        // A slot whose tables are missing is skipped rather than failing the whole drop.
        for (auto slot : {UndoSlot::Promotion, UndoSlot::Import})
            if (hasUndoTables(store, slot))
                dropSlot(store, slot, why);
    });
}

// Unlike dropUndoChanges, this opens no transaction of its own.
void dropUndoChange(RecordStore& store, UndoSlot slot, const std::string& why) {
    if (hasUndoTables(store, slot))
        dropSlot(store, slot, why);
}

std::optional<UndoChange> undoChange(RecordStore& store, UndoSlot slot) {
    if (!hasUndoTables(store, slot))
        return std::nullopt;
    const auto t = tablesOf(slot);
    Statement head(store.handle(),
                   std::string("SELECT historyId FROM ") + t.change + " WHERE historyId IS NOT NULL");
    // No head row, or a dropped one, means nothing to undo.
    if (!head.step())
        return std::nullopt;
    UndoChange change;
    change.historyId = head.integer(0);
    Statement q(store.handle(),
                std::string("SELECT store, id, before, after FROM ") + t.records + " ORDER BY seq");
    while (q.step())
        change.records.push_back(
            {std::string(q.text(0)), q.integer(1), optionalText(q, 2), optionalText(q, 3)});
    return change;
}

std::string undoChangeDropped(RecordStore& store, UndoSlot slot) {
    if (!hasUndoTables(store, slot))
        return {};
    Statement q(store.handle(),
                std::string("SELECT dropped FROM ") + tablesOf(slot).change + " WHERE historyId IS NULL");
    return q.step() ? std::string(q.text(0)) : std::string();
}

UndoChange undoChangeToTakeBack(RecordStore& store, UndoSlot slot, std::int64_t id, const std::string& what) {
    auto undo = undoChange(store, slot);
    if (!undo) {
        const std::string why = undoChangeDropped(store, slot);
        const std::string lead = "The " + what + " cannot be undone: ";
        // A reason other than restore or reset, such as "undone" or none, gives the plain "There
        // is no … to undo".
        if (why == "restore")
            throw RefusedError(lead + "a backup was restored after it");
        if (why == "reset")
            throw RefusedError(lead + "all the data was deleted after it");
        throw RefusedError("There is no " + what + " to undo");
    }
    // For example, a saved change numbered 7 refuses an undo asked for 6.
    if (undo->historyId != id)
        throw RefusedError("Only the last " + what + " can be undone");
    return std::move(*undo);
}

std::optional<UndoRecord> firstChangedSince(RecordStore& store, const UndoChange& change) {
    // Checked in saved order, and the first mismatch is returned.
    for (const auto& r : change.records)
        if (store.getRaw(r.store, r.id) != r.after)
            return r;
    return std::nullopt;
}

void putBackUndoChange(RecordStore& store, const UndoChange& change, UndoSlot slot) {
    store.transaction([&] {
        for (const auto& r : change.records) {
            // A record with no before text was added by the change, so it is removed. The slot is
            // then dropped as "undone" in the same transaction.
            if (r.before)
                store.putRaw(r.store, r.id, *r.before);
            else
                store.remove(r.store, r.id);
        }
        dropSlot(store, slot, "undone");
    });
}

} // namespace sorvint
