#include "../store/second_folder.h"
#include "../store/snapshots.h"
#include "dispatcher.h"
#include "housekeeping.h"

namespace sorvint {

namespace {

// The second folder's state as the dashboard and the Backup page show it, with why the day's
// snapshot could not be taken, if it could not.
Json folderStatus(Engine& e, const CalendarDay& today) {
    Json out = e.secondFolder().status(today);
    const std::string problem = e.housekeeping().problem();
    out["snapshotProblem"] = problem.empty() ? Json(nullptr) : Json(problem);
    return out;
}

} // namespace

void registerSafetyCommands(Dispatcher& d) {
    // listSnapshots() → [{name, at, day, kind, why, size, counts}] newest first; see snapshots.h
    d.addRead("listSnapshots", [](Engine& e, const Args&) {
        Json out = Json::array();
        for (const auto& entry : listSnapshots(e.snapshotsDir()))
            out.push_back(snapshotJson(entry));
        return out;
    });
    // takeDailySnapshot(today) → {taken}: starts the day's snapshot, its rotation and the copy to the
    // second folder in the background, when any is left to do; taken says a snapshot is being taken.
    // See daily_snapshot.h, housekeeping.h
    d.addRead("takeDailySnapshot", [](Engine& e, const Args& a) {
        const auto started = e.housekeeping().start(a.day(0, "today"), e.now());
        return Json{{"taken", started.snapshot}};
    });
    // secondFolderStatus(today) → {folder, lastCopyAt, daysAgo, warning, problem, snapshotProblem};
    // see second_folder.h
    d.addRead("secondFolderStatus",
              [](Engine& e, const Args& a) { return folderStatus(e, a.day(0, "today")); });
    // setSecondFolder(path, today) → secondFolderStatus; "" clears. The setting is not in the records.
    // The day's copy into the new folder follows in the background.
    d.addRead("setSecondFolder", [](Engine& e, const Args& a) {
        const std::string path = a.text(0, "path");
        const CalendarDay today = a.day(1, "today");
        e.secondFolder().set(path);
        e.housekeeping().start(today, e.now());
        return folderStatus(e, today);
    });
}

} // namespace sorvint
