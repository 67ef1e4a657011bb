#include "api/dispatcher.h"
#include "common/calendar.h"
#include "store/school_fixture.h"
#include "store/snapshots.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

using namespace sorvint;
using namespace std::chrono;

namespace {

// Every record of every store as its stored text.
using Records = std::map<std::string, std::map<std::int64_t, std::string>>;

// A school with a record in every store (fillEveryStore) and a second class, on an engine whose
// clock stands still, reached through the door.
struct School {
    TempDir dir;
    Engine engine{dir.str(), [] { return sys_days{2026y / December / 16} + hours(4) + minutes(3); }};
    Dispatcher door{engine};

    School() {
        registerAllCommands(door);
        fillEveryStore(engine.store());
        engine.store().add("classes", {{"name", "Class 2"}});
    }

    Dispatcher::Answer call(const std::string& command, Json args = Json::array()) {
        return door.invokeWire(Json{{"command", command}, {"args", std::move(args)}}.dump());
    }
    Json result(const std::string& command, Json args = Json::array()) {
        auto a = call(command, std::move(args));
        EXPECT_EQ(a.status, 200) << command << " -> " << a.body;
        return Json::parse(a.body)["result"];
    }
    std::string refusal(const std::string& command, Json args = Json::array()) {
        auto a = call(command, std::move(args));
        EXPECT_EQ(a.status, 400) << command << " -> " << a.body;
        return Json::parse(a.body).value("error", std::string());
    }
    // A job followed to its end as the page follows it: its last status.
    Json follow(const std::string& statusCommand, const Json& jobId) {
        Json status;
        std::size_t seen = 0;
        do {
            status = result(statusCommand, {jobId, seen});
            seen = status.value("seen", seen);
        } while (status["state"] == "running");
        return status;
    }
    // What a command answers when it has ended: its own answer, or its job's result.
    Json run(const std::string& command, const Json& args, const std::string& statusCommand) {
        Json answer = result(command, args);
        if (statusCommand.empty())
            return answer;
        Json end = follow(statusCommand, answer["jobId"]);
        EXPECT_EQ(end["state"], "done") << command << ": " << end.dump();
        return end["result"];
    }
    Records records() {
        Records out;
        for (const auto& s : storeSchema())
            engine.store().forEachRaw(
                s.name, [&](std::int64_t id, std::string_view text) { out[s.name][id] = text; });
        return out;
    }
    std::map<std::string, std::int64_t> nextIds() {
        std::map<std::string, std::int64_t> out;
        for (const auto& s : storeSchema())
            out[s.name] = engine.store().nextId(s.name);
        return out;
    }
    std::vector<SnapshotEntry> snapshots() { return listSnapshots(engine.snapshotsDir()); }
    // The restore of a backup text, by upload and job, as the Backup page runs it.
    Json restore(const std::string& text, const std::string& mode) {
        const std::string upload = result("restoreUploadBegin", {"school.json", text.size()});
        result("restoreUploadChunk", {upload, text});
        result("restoreUploadFinish", {upload});
        Json end = follow("backupJobStatus", result("restoreRun", {upload, mode}));
        EXPECT_EQ(end["state"], "done") << end.dump();
        return end["result"];
    }
};

const std::string kImportCsv =
    "Roll No,Name,Class,Section,Gender,DOB,Phone,Email,Father,Mother,Address,Admission Date\n"
    "5,Mira Joshi,Class 1,A,Female,05/04/2015,9829012345,,Ramesh Joshi,Sunita Joshi,Station Road Kota,\n"
    "6,Om Rao,Class 2,A,Male,11/09/2014,9829012346,,Vinod Rao,Kavita Rao,MI Road Jaipur,\n";
const std::string kBackup =
    R"x({"version":7,"exportedAt":"2026-12-01T10:00:00.000Z","stores":{"classes":[{"id":1,"name":"Class 1 (old)"},{"id":20,"name":"Class 20"}],"students":[{"id":50,"name":"Neha","classId":20}]}})x";

struct Step {
    const char* command;
    Json args;
    const char* what;
    const char* statusCommand = ""; // a job's: followed to its end
};

const std::vector<Step>& destructiveSteps() {
    static const std::vector<Step> steps = {
        {"deleteClassCascade", {1}, "Class 1 deleted"},
        {"deleteSubjectCascade", {1}, "Subject Hindi deleted"},
        {"deleteStudentCascade", {3}, "Student Asha deleted"},
        {"deleteOASubject", {1}, "Activity Art deleted"},
        {"removeStudentTransport", {1}, "Transport of Asha removed"},
        {"resetAllStores", Json::array(), "Full reset"},
        {"importStudents", {kImportCsv, Json::object(), "2026-06-10"}, "Import of students", "importStatus"},
        {"promoteStudents", {1, 2, {3, 9}, "2026-27"}, "Promotion Class 1 → Class 2", "promotionStatus"},
    };
    return steps;
}

} // namespace

TEST(UndoOfDestructiveActions, PutsEveryStoreBackByteForByteAndNeverLowersTheNumbering) {
    for (const auto& step : destructiveSteps()) {
        SCOPED_TRACE(step.command);
        School school;
        const Records before = school.records();
        const Json answer = school.run(step.command, step.args, step.statusCommand);
        const Json undo = answer["undo"];
        ASSERT_TRUE(undo.is_object()) << answer.dump();
        EXPECT_EQ(undo["what"], step.what);
        ASSERT_NE(school.records(), before);
        const Json last = school.result("lastAction");
        EXPECT_EQ(last["id"], undo["id"]);
        EXPECT_EQ(last["what"], step.what);
        EXPECT_EQ(last["at"], "2026-12-16T04:03:00.000Z");
        EXPECT_EQ(last["undoable"], true);
        EXPECT_TRUE(last["reason"].is_null());
        const auto numbersAfterStep = school.nextIds();

        EXPECT_EQ(school.result("undoLastAction", {undo["id"]}), Json({{"what", step.what}}));
        EXPECT_EQ(school.records(), before);
        for (const auto& [store, next] : school.nextIds())
            EXPECT_GE(next, numbersAfterStep.at(store)) << store;

        // Undone once: the action stays the newest and cannot be undone again.
        const Json after = school.result("lastAction");
        EXPECT_EQ(after["undoable"], false);
        EXPECT_EQ(after["reason"], "it has been undone already");
        EXPECT_EQ(school.refusal("undoLastAction", {undo["id"]}),
                  std::string("Cannot undo “") + step.what + "”: it has been undone already");
        EXPECT_EQ(school.records(), before);
    }
}

TEST(UndoOfDestructiveActions, IsRefusedOnceAnythingHasBeenWrittenSince) {
    const std::vector<std::pair<const char*, std::function<void(School&)>>> laterWrites = {
        {"a payment in another store",
         [](School& s) {
             s.result("savePayment", {{{"studentId", 9}, {"amount", 100}}});
         }},
        {"the school profile",
         [](School& s) {
             s.result("saveSchoolInfo", {{{"name", "New name"}}});
         }},
        {"a store cleared", [](School& s) { s.result("dbClear", {"receipts"}); }},
        {"a record written back as it was",
         [](School& s) { s.engine.store().putRaw("fees", 1, *s.engine.store().getRaw("fees", 1)); }},
    };
    for (const auto& [what, write] : laterWrites) {
        SCOPED_TRACE(what);
        School school;
        const Json undo = school.result("deleteStudentCascade", {3})["undo"];
        write(school);
        const Records later = school.records();
        const Json last = school.result("lastAction");
        EXPECT_EQ(last["undoable"], false);
        EXPECT_EQ(last["reason"], "records have been changed since");
        EXPECT_EQ(school.refusal("undoLastAction", {undo["id"]}),
                  "Cannot undo “Student Asha deleted”: records have been changed since");
        EXPECT_EQ(school.records(), later);
    }
}

TEST(UndoOfDestructiveActions, OnlyTheNewestActionCanBeUndoneAndNumbersOnlyGrow) {
    School school;
    EXPECT_TRUE(school.result("lastAction").is_null());
    EXPECT_EQ(school.refusal("undoLastAction", {1}), "There is nothing to undo");
    const Json first = school.result("deleteSubjectCascade", {1})["undo"];
    const Records betweenThem = school.records();
    const Json second = school.result("deleteOASubject", {1})["undo"];
    EXPECT_GT(second["id"].get<std::int64_t>(), first["id"].get<std::int64_t>());
    EXPECT_EQ(school.refusal("undoLastAction", {first["id"]}),
              "Only the newest action can be undone: “Activity Art deleted”");
    school.result("undoLastAction", {second["id"]});
    EXPECT_EQ(school.records(), betweenThem);
    // Undoing the newest does not bring back the one before it.
    EXPECT_EQ(school.refusal("undoLastAction", {first["id"]}),
              "Only the newest action can be undone: “Activity Art deleted”");
    // A later action is numbered past every earlier one, undone or not.
    const Json third = school.result("deleteStudentCascade", {9})["undo"];
    EXPECT_GT(third["id"].get<std::int64_t>(), second["id"].get<std::int64_t>());
    // A deletion of something that is not there keeps nothing and leaves the newest action as it was.
    EXPECT_TRUE(school.result("deleteClassCascade", {999})["undo"].is_null());
    EXPECT_EQ(school.result("lastAction")["id"], third["id"]);
    EXPECT_EQ(school.result("lastAction")["undoable"], true);
}

TEST(SnapshotsBeforeRiskySteps, EachStepWaitsForOneAndAFailedOneStopsIt) {
    const std::map<std::string, std::string> whyOf = {
        {"deleteClassCascade", "Before deleting Class 1"},
        {"resetAllStores", "Before full reset"},
        {"importStudents", "Before import of students"},
        {"promoteStudents", "Before promotion Class 1 → Class 2"},
    };
    for (const auto& step : destructiveSteps()) {
        SCOPED_TRACE(step.command);
        const auto why = whyOf.find(step.command);
        {
            School school;
            school.run(step.command, step.args, step.statusCommand);
            const auto taken = school.snapshots();
            if (why == whyOf.end()) {
                EXPECT_TRUE(taken.empty()); // a small deletion is undone from its own records
                continue;
            }
            ASSERT_EQ(taken.size(), 1u);
            EXPECT_EQ(taken[0].kind, kSnapshotBeforeStep);
            EXPECT_EQ(taken[0].why, why->second);
            EXPECT_EQ(taken[0].counts,
                      Json({{"students", 2}, {"classes", 2}, {"feePayments", 1}, {"marks", 1}}));
        }
        if (!*step.statusCommand)
            continue; // see the test below
        // The snapshots folder cannot be made: a file stands in its place.
        School school;
        std::ofstream(school.engine.snapshotsDir()) << "in the way";
        const Records before = school.records();
        Json answer = school.result(step.command, step.args);
        const Json end = school.follow(step.statusCommand, answer["jobId"]);
        EXPECT_EQ(end["state"], "failed");
        EXPECT_NE(end.value("error", std::string()).find("The snapshots folder"), std::string::npos) << end;
        EXPECT_EQ(school.records(), before);
        EXPECT_TRUE(school.result("lastAction").is_null());
    }
}

TEST(SnapshotsBeforeRiskySteps, AFailedSnapshotStopsAStepThatAnswersAtOnce) {
    for (const char* command : {"deleteClassCascade", "resetAllStores"}) {
        SCOPED_TRACE(command);
        School school;
        std::ofstream(school.engine.snapshotsDir()) << "in the way";
        const Records before = school.records();
        const auto answer =
            school.call(command, command == std::string("resetAllStores") ? Json::array() : Json{1});
        EXPECT_EQ(answer.status, 500) << answer.body;
        EXPECT_NE(answer.body.find("The snapshots folder"), std::string::npos) << answer.body;
        EXPECT_EQ(school.records(), before);
    }
}

TEST(RestoreOfACopy, PutsTheSnapshotBackAndItsUndoPutsBackWhatStoodBefore) {
    School school;
    const auto at = sys_days{2026y / December / 15} + hours(18) + minutes(45); // 16/12 00:15 in India
    const std::string name = takeSnapshot(school.engine.store(), school.engine.snapshotsDir(),
                                          {kSnapshotDaily, "Daily", CalendarDay{2026, 12, 16}}, at)
                                 .name;
    const Records atSnapshot = school.records();
    school.result("deleteClassCascade", {1});
    school.result("saveStudent", {{{"name", "Late joiner"}, {"classId", 2}}});
    school.result("saveStudent", {{{"name", "Later joiner"}, {"classId", 2}}});
    const Records beforeRestore = school.records();
    const std::int64_t nextStudent = school.engine.store().nextId("students");

    EXPECT_EQ(school.refusal("restoreSnapshot", {"no-such.sqlite", 330}),
              "There is no snapshot named no-such.sqlite");
    const Json undo = school.result("restoreSnapshot", {name, 330})["undo"];
    EXPECT_EQ(undo["what"], "Restore of the copy of 16/12/2026 00:15");
    EXPECT_EQ(school.records(), atSnapshot);
    EXPECT_GE(school.engine.store().nextId("students"), nextStudent);
    const auto taken = school.snapshots();
    EXPECT_EQ(std::count_if(taken.begin(), taken.end(),
                            [](const SnapshotEntry& e) {
                                return e.why == "Before restoring the copy of 16/12/2026 00:15" &&
                                       e.counts["classes"] == 1;
                            }),
              1);

    EXPECT_EQ(school.result("undoLastAction", {undo["id"]})["what"],
              "Restore of the copy of 16/12/2026 00:15");
    EXPECT_EQ(school.records(), beforeRestore);
    EXPECT_GE(school.engine.store().nextId("students"), nextStudent);
}

TEST(RestoreOfACopy, CannotBeUndoneOnceTheSnapshotBeforeItIsGone) {
    School school;
    const Json undo = school.result("resetAllStores")["undo"];
    std::filesystem::remove(std::filesystem::path(school.engine.snapshotsDir()) / school.snapshots()[0].name);
    const Records now = school.records();
    EXPECT_EQ(school.result("lastAction")["reason"], "the snapshot taken before it is no longer kept");
    EXPECT_EQ(school.refusal("undoLastAction", {undo["id"]}),
              "Cannot undo “Full reset”: the snapshot taken before it is no longer kept");
    EXPECT_EQ(school.records(), now);
}

TEST(RestoreOfABackup, EitherModeIsUndoneAfterASnapshotTakenBeforeIt) {
    for (const auto& [mode, name] : {std::pair{"replace", "Replace All"}, {"merge", "Merge"}}) {
        SCOPED_TRACE(mode);
        School school;
        const Records before = school.records();
        const Json undo = school.restore(kBackup, mode)["undo"];
        EXPECT_EQ(undo["what"], std::string("Restore (") + name + ")");
        EXPECT_EQ(*school.engine.store().getRaw("classes", 1), R"x({"id":1,"name":"Class 1 (old)"})x");
        ASSERT_EQ(school.snapshots().size(), 1u);
        EXPECT_EQ(school.snapshots()[0].why, std::string("Before restore (") + name + ")");
        const auto numbers = school.nextIds();
        EXPECT_EQ(school.result("undoLastAction", {undo["id"]})["what"],
                  std::string("Restore (") + name + ")");
        EXPECT_EQ(school.records(), before);
        for (const auto& [store, next] : school.nextIds())
            EXPECT_GE(next, numbers.at(store)) << store;
    }
}

TEST(UndoOfDestructiveActions, APromotionUndoneEitherWayCannotBeUndoneTheOtherWay) {
    {
        School school;
        const Json done = school.run("promoteStudents", {1, 2, {3, 9}, "2026-27"}, "promotionStatus");
        school.result("undoLastAction", {done["undo"]["id"]});
        EXPECT_TRUE(school.result("getPromotionHistory")["undoId"].is_null());
        EXPECT_EQ(school.refusal("undoLastPromotion", {done["historyId"]}), "There is no promotion to undo");
    }
    School school;
    const Json done = school.run("promoteStudents", {1, 2, {3, 9}, "2026-27"}, "promotionStatus");
    school.result("undoLastPromotion", {done["historyId"]});
    EXPECT_EQ(school.result("lastAction")["undoable"], false);
}
