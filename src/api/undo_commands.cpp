#include "../store/last_action.h"
#include "../store/risky_steps.h"
#include "dispatcher.h"

namespace sorvint {

void registerUndoCommands(Dispatcher& d) {
    // lastAction() → null or {id, what, at, undoable, reason}; see last_action.h
    d.addRead("lastAction", [](Engine& e, const Args&) {
        // A copy looked at carries the live file's kept action as it stood then; nothing in a copy
        // can be undone, and the live one waits for the way back.
        if (e.copy())
            return Json(nullptr);
        return lastAction(e.store(), e.snapshotsDir());
    });
    // undoLastAction(id) → {what}; see last_action.h
    d.addWrite("undoLastAction", [](Engine& e, const Args& a) {
        // An undo may put back the whole school: writes that arrive meanwhile are refused, not queued.
        WriteBar::Scope bar(e.writeBar());
        return undoLastAction(e.store(), a.key(0, "id"), e.snapshotsDir());
    });
    // The page names its zone for the moment the snapshot's texts show.
    // restoreSnapshot(name, utcOffsetMinutes) → {undo}; see risky_steps.h
    d.addWrite("restoreSnapshot", [](Engine& e, const Args& a) {
        WriteBar::Scope bar(e.writeBar());
        return Json{{"undo", undoJson(restoreSnapshotKept(e.store(), e.snapshotsDir(), a.text(0, "name"),
                                                          a.utcOffsetMinutes(1), e.now()))}};
    });
}

} // namespace sorvint
