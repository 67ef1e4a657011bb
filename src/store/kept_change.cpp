/*
 * Keeps one pending change to records in two tables: a single slot row in sorvint_kept_change that
 * holds the change's history id, or the reason it was dropped, and the rows of
 * sorvint_kept_records that hold each record's text before and after the change. keepChange
 * replaces whatever was kept before. keptChange reads the change back. firstChangedSince compares
 * the kept after texts with the live ones. putBackKeptChange writes the before texts back and then
 * drops the change as "undone". Each write runs in one store transaction, so the slot and its
 * records change together.
 */
#include "kept_change.h"

#include "statement.h"

namespace sorvint {

namespace {

// SQL NULL becomes nullopt. This keeps apart a record with no before text, which the change added,
// and one with no after text, which the change removed.
std::optional<std::string> optionalText(const Statement& q, int col) {
    if (q.isNull(col))
        return std::nullopt;
    return std::string(q.text(col));
}

// A store that opened for reading only (a damaged file) was never upgraded: it keeps nothing.
bool hasKeepTables(RecordStore& store) {
    Statement q(store.handle(),
                "SELECT 1 FROM sqlite_master WHERE type='table' AND name='sorvint_kept_change'");
    return q.step();
}

} // namespace

void keepChange(RecordStore& store, const KeptChange& change) {
    store.transaction([&] {
        // The earlier change's records go first, so only one change is ever kept. INSERT OR
        // REPLACE reuses slot 1 and resets dropped to empty text.
        store.exec("DELETE FROM sorvint_kept_records");
        Statement slot(store.handle(),
                       "INSERT OR REPLACE INTO sorvint_kept_change (slot, historyId, dropped) "
                       "VALUES (1, ?1, '')");
        slot.bind(1, change.historyId);
        slot.step();
        for (const auto& r : change.records) {
            Statement ins(
                store.handle(),
                "INSERT INTO sorvint_kept_records (store, id, before, after) VALUES (?1, ?2, ?3, ?4)");
            ins.bind(1, std::string_view(r.store)).bind(2, r.id);
            // A parameter left unbound is NULL in SQLite, so a missing before or after text is
            // stored as NULL.
            if (r.before)
                ins.bind(3, std::string_view(*r.before));
            if (r.after)
                ins.bind(4, std::string_view(*r.after));
            ins.step();
        }
    });
}

void dropKeptChange(RecordStore& store, const std::string& why) {
    store.transaction([&] {
        store.exec("DELETE FROM sorvint_kept_records");
        // Only a slot that still holds a change takes the reason. A second drop leaves the first
        // reason in place. Clearing historyId is what makes keptChange answer nothing afterwards.
        Statement q(store.handle(), "UPDATE sorvint_kept_change SET historyId = NULL, dropped = ?1 "
                                    "WHERE historyId IS NOT NULL");
        q.bind(1, std::string_view(why));
        q.step();
    });
}

std::optional<KeptChange> keptChange(RecordStore& store) {
    if (!hasKeepTables(store))
        return std::nullopt;
    // A dropped slot has a NULL historyId, so it reads as no change.
    Statement slot(store.handle(), "SELECT historyId FROM sorvint_kept_change WHERE historyId IS NOT NULL");
    if (!slot.step())
        return std::nullopt;
    KeptChange change;
    change.historyId = slot.integer(0);
    Statement q(store.handle(), "SELECT store, id, before, after FROM sorvint_kept_records ORDER BY seq");
    while (q.step())
        change.records.push_back(
            {std::string(q.text(0)), q.integer(1), optionalText(q, 2), optionalText(q, 3)});
    return change;
}

std::string keptChangeDropped(RecordStore& store) {
    if (!hasKeepTables(store))
        return {};
    // Only a dropped slot answers its reason. While a change is kept, or when none was ever kept,
    // the answer is empty text.
    Statement q(store.handle(), "SELECT dropped FROM sorvint_kept_change WHERE historyId IS NULL");
    return q.step() ? std::string(q.text(0)) : std::string();
}

// A record the change removed has no after text, and getRaw answers nullopt for an absent id. Such
// a record therefore counts as changed only when its id exists again.
std::optional<KeptRecord> firstChangedSince(RecordStore& store, const KeptChange& change) {
    for (const auto& r : change.records)
        if (store.getRaw(r.store, r.id) != r.after)
            return r;
    return std::nullopt;
}

void putBackKeptChange(RecordStore& store, const KeptChange& change) {
    store.transaction([&] {
        for (const auto& r : change.records) {
            // A record with no before text did not exist before the change, so putting it back
            // means removing it.
            if (r.before)
                store.putRaw(r.store, r.id, *r.before);
            else
                store.remove(r.store, r.id);
        }
        dropKeptChange(store, "undone");
    });
}

} // namespace sorvint
