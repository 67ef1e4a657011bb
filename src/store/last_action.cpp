/*
 * Keeps the newest destructive action as one row in sorvint_kept_action. The row holds the
 * action's id, description, kind, optional snapshot name and the total change count taken right
 * after its writes. Record-level actions also keep the before text of each touched record in
 * sorvint_kept_action_records. keepRecordsAction puts temporary triggers in place through Watch,
 * runs the change and copies what the triggers noted; keepSnapshotAction keeps only the snapshot
 * name. An action is undoable while it is not undone, the total change count still equals the
 * saved one, and, for a snapshot action, its file still exists. undoLastAction checks this again
 * inside the write, puts the records or the snapshot back, and marks the action undone.
 */
#include "last_action.h"

#include "../common/errors.h"
#include "snapshots.h"
#include "sql_names.h"
#include "statement.h"
#include "undo_change.h"

#include <sqlite3.h>

#include <filesystem>
#include <optional>

namespace sorvint {

namespace {

// Records gives "records", and so does any value the switch does not name.
const char* kindText(ActionKind kind) {
    switch (kind) {
    case ActionKind::Promotion:
        return "promotion";
    case ActionKind::Import:
        return "import";
    case ActionKind::Snapshot:
        return "snapshot";
    case ActionKind::Records:
        break;
    }
    return "records";
}

// One row of sorvint_kept_action. snapshot is empty text for record-level actions, because the
// query coalesces NULL to ''.
struct KeptAction {
    std::int64_t id = 0;
    std::string what, at, kind, snapshot;
    std::int64_t changes = 0;
    bool undone = false;
};

bool hasTable(RecordStore& store, const char* name) {
    Statement q(store.handle(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
    q.bind(1, std::string_view(name));
    return q.step();
}

std::optional<KeptAction> keptAction(RecordStore& store) {
    // A file opened for reading only as it was (damaged) may predate the table.
    if (!hasTable(store, "sorvint_kept_action"))
        return std::nullopt;
    // Only the highest id is read. saveAction deletes earlier rows, so there is at most one row
    // anyway.
    Statement q(store.handle(), "SELECT id, what, at, kind, coalesce(snapshot, ''), changes, undone FROM "
                                "sorvint_kept_action ORDER BY id DESC LIMIT 1");
    if (!q.step())
        return std::nullopt;
    return KeptAction{q.integer(0),           std::string(q.text(1)), std::string(q.text(2)),
                      std::string(q.text(3)), std::string(q.text(4)), q.integer(5),
                      q.integer(6) != 0};
}

// Why the action can no longer be undone, or nothing.
std::optional<std::string> whyNotUndoable(RecordStore& store, const KeptAction& a, const std::string& dir) {
    if (a.undone)
        return "it has been undone already";
    // The saved count already includes the action's own writes. Any later store write raises the
    // total: with 42 saved, one later put makes 43 and the action is refused.
    if (totalChanges(store) != a.changes)
        return "records have been changed since";
    // With an error_code, a filesystem error does not throw; it reads as the file not being there.
    std::error_code ec;
    if (a.kind == "snapshot" &&
        !std::filesystem::is_regular_file(std::filesystem::path(dir) / a.snapshot, ec))
        return "the snapshot taken before it is no longer kept";
    return std::nullopt;
}

void saveAction(RecordStore& store, const std::string& what, const std::string& at, ActionKind kind,
                const std::string& snapshot) {
    // A newer action replaces the older one, its records included.
    store.exec("DELETE FROM sorvint_kept_action_records");
    store.exec("DELETE FROM sorvint_kept_action");
    Statement ins(store.handle(), "INSERT INTO sorvint_kept_action (what, at, kind, snapshot, changes) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)");
    ins.bind(1, std::string_view(what))
        .bind(2, std::string_view(at))
        .bind(3, std::string_view(kindText(kind)));
    if (snapshot.empty())
        ins.bindNull(4);
    else
        ins.bind(4, std::string_view(snapshot));
    // Read after the action's writes, so this is the baseline that later writes are compared
    // against.
    ins.bind(5, totalChanges(store));
    ins.step();
}

// Temporary triggers on every store of this connection note the text each record had before its
// first write of the change, so that no write path is missed.
class Watch {
  public:
    // The UNIQUE (store, id) constraint together with INSERT OR IGNORE keeps only the first note
    // of each record. A record written twice in one change therefore keeps its text from before
    // the change. The insert trigger reads the existing row, because INSERT OR REPLACE may
    // overwrite one; a new id gets NULL.
    explicit Watch(RecordStore& store) : store_(store) {
        store_.exec("CREATE TEMP TABLE IF NOT EXISTS sorvint_keeping (seq INTEGER PRIMARY KEY, store TEXT "
                    "NOT NULL, id INTEGER NOT NULL, before TEXT, UNIQUE (store, id))");
        store_.exec("DELETE FROM temp.sorvint_keeping");
        on_ = true;
        for (const auto& def : storeSchema()) {
            const std::string table = sqlName(def.name);
            const std::string note =
                "INSERT OR IGNORE INTO sorvint_keeping (store, id, before) VALUES ('" + def.name + "', ";
            store_.exec("CREATE TEMP TRIGGER " + trigger(def.name, "i") + " BEFORE INSERT ON " + table +
                        " BEGIN " + note + "new.id, (SELECT data FROM " + table +
                        " WHERE id = new.id)); END");
            store_.exec("CREATE TEMP TRIGGER " + trigger(def.name, "u") + " BEFORE UPDATE ON " + table +
                        " BEGIN " + note + "old.id, old.data); END");
            store_.exec("CREATE TEMP TRIGGER " + trigger(def.name, "d") + " BEFORE DELETE ON " + table +
                        " BEGIN " + note + "old.id, old.data); END");
        }
    }
    ~Watch() { stop(); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The destructor calls stop again, and on_ turns that second call into nothing. Errors from
    // sqlite3_exec are ignored, so a destructor running during unwinding does not throw.
    void stop() {
        if (!on_)
            return;
        on_ = false;
        for (const auto& def : storeSchema())
            for (const char* event : {"i", "u", "d"})
                sqlite3_exec(store_.handle(),
                             ("DROP TRIGGER IF EXISTS temp." + trigger(def.name, event)).c_str(), nullptr,
                             nullptr, nullptr);
    }

    // Zero means the change wrote no record of any store.
    std::int64_t noted() {
        Statement q(store_.handle(), "SELECT count(*) FROM temp.sorvint_keeping");
        q.step();
        return q.integer(0);
    }

  private:
    static std::string trigger(const std::string& store, const char* event) {
        return sqlName("sorvint_keep_" + store + "_" + event);
    }
    RecordStore& store_;
    bool on_ = false;
};

// Setting undone makes whyNotUndoable refuse the action from then on.
void markUndone(RecordStore& store) {
    store.exec("DELETE FROM sorvint_kept_action_records");
    store.exec("UPDATE sorvint_kept_action SET undone = 1");
}

void refuseUnlessUndoable(RecordStore& store, const KeptAction& a, const std::string& dir) {
    if (auto why = whyNotUndoable(store, a, dir))
        throw RefusedError("Cannot undo “" + a.what + "”: " + *why);
}

} // namespace

Json undoJson(const ActionUndo& undo) {
    // Id 0 is the "kept nothing" value and is answered as JSON null.
    if (undo.id == 0)
        return nullptr;
    return {{"id", undo.id}, {"what", undo.what}};
}

std::int64_t totalChanges(RecordStore& store) {
    Statement q(store.handle(), "SELECT changes FROM sorvint_total_changes");
    // When the counter row is missing, the answer is zero.
    return q.step() ? q.integer(0) : 0;
}

ActionUndo keepRecordsAction(RecordStore& store, const std::string& what, const std::string& at,
                             const std::function<void()>& change, ActionKind kind) {
    // The triggers, the notes and the saved action share one transaction with the change. If the
    // change throws, all of it rolls back, and Watch's destructor drops the triggers on any exit.
    return store.transaction([&] {
        Watch watch(store);
        change();
        // The triggers come off once the change is done, so the bookkeeping writes below are not
        // noted.
        watch.stop();
        // A change that wrote nothing saves no action, so the previous action stays the newest.
        if (watch.noted() == 0)
            return ActionUndo{};
        saveAction(store, what, at, kind, "");
        store.exec(
            "INSERT INTO sorvint_kept_action_records (store, id, before) SELECT store, id, before FROM "
            "temp.sorvint_keeping ORDER BY seq");
        store.exec("DELETE FROM temp.sorvint_keeping");
        // Reads the row just inserted to learn its id.
        return ActionUndo{keptAction(store)->id, what};
    });
}

ActionUndo keepSnapshotAction(RecordStore& store, const std::string& what, const std::string& at,
                              const std::string& snapshotName) {
    // saveAction reads totalChanges, so the saved count includes the action's own writes made
    // before this call.
    saveAction(store, what, at, ActionKind::Snapshot, snapshotName);
    return ActionUndo{keptAction(store)->id, what};
}

Json lastAction(RecordStore& store, const std::string& snapshotsDir) {
    const auto a = keptAction(store);
    if (!a)
        return nullptr;
    const auto why = whyNotUndoable(store, *a, snapshotsDir);
    return {{"id", a->id},
            {"what", a->what},
            {"at", a->at},
            {"undoable", !why},
            {"reason", why ? Json(*why) : Json(nullptr)}};
}

Json undoLastAction(RecordStore& store, std::int64_t id, const std::string& snapshotsDir) {
    const auto a = keptAction(store);
    if (!a)
        throw RefusedError("There is nothing to undo");
    // Only the newest id is accepted; a toast still offering an older action is refused.
    if (a->id != id)
        throw RefusedError("Only the newest action can be undone: “" + a->what + "”");
    // This first check runs before the snapshot is attached, so a refused undo does no work. The
    // callback checks again under the lock.
    refuseUnlessUndoable(store, *a, snapshotsDir);
    if (a->kind == "snapshot") {
        const std::string path = (std::filesystem::path(snapshotsDir) / a->snapshot).string();
        restoreSnapshotInto(store, path, [&](const std::function<void()>& replace) {
            // Checked again under the write lock: a job may have written meanwhile.
            refuseUnlessUndoable(store, *a, snapshotsDir);
            replace();
            // The restore replaces every record, so the pending undo changes no longer apply.
            dropUndoChanges(store, "restore");
            markUndone(store);
        });
        return {{"what", a->what}};
    }
    store.transaction([&] {
        refuseUnlessUndoable(store, *a, snapshotsDir);
        // Rows come in seq order. A NULL before means the record did not exist before the action,
        // so it is removed. Any other row gets its text back under the same id. putRaw only raises
        // the next id, so numbering never goes down.
        Statement q(store.handle(), "SELECT store, id, before FROM sorvint_kept_action_records ORDER BY seq");
        while (q.step()) {
            const std::string name(q.text(0));
            if (q.isNull(2))
                store.remove(name, q.integer(1));
            else
                store.putRaw(name, q.integer(1), q.text(2));
        }
        // Promotion and import keep an undo of their own as well. Dropping it as "undone" stops
        // the same change from being undone twice.
        if (a->kind == "promotion")
            dropUndoChange(store, UndoSlot::Promotion, "undone");
        else if (a->kind == "import")
            dropUndoChange(store, UndoSlot::Import, "undone");
        markUndone(store);
    });
    return {{"what", a->what}};
}

} // namespace sorvint
