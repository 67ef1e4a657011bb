/*
 * Tests student promotion. promoteStudents moves ticked students to another class, rewrites their
 * marks, working-days and activity records, and adds a history entry; undoLastPromotion and
 * undoChange reverse it. snapshot and changed compare the raw stored text of every store. That
 * lets tests require exactly the expected records to change, and require refusals, failures and
 * undos to leave every byte as it was. fillSchool builds the same school for each test;
 * PromotionTest calls the functions directly on a RecordStore, while PromotionDoorTest runs them
 * as commands under a fixed clock.
 */
#include "door_fixture.h"
#include "store/accessors.h"
#include "store/restore.h"
#include "store/undo_change.h"
#include "students/promotion.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace sorvint;
using namespace std::chrono;

namespace {

// The time stamped on promoted students and history entries; the door tests' clock is set to this
// same moment.
const std::string kNow = "2026-03-20T06:30:00.000Z";
// A photo large enough that losing or truncating it during promotion would fail the equality
// check.
const std::string kPhoto = "data:image/jpeg;base64," + std::string(2000, 'Q') + "==";

// Every record of every store as its stored text, by store and id.
using Snapshot = std::map<std::string, std::map<std::int64_t, std::string>>;

// Reads every store named by storeSchema through forEachRaw, so comparisons see the stored text
// exactly rather than re-serialized JSON.
Snapshot snapshot(RecordStore& store) {
    Snapshot out;
    for (const auto& s : storeSchema())
        store.forEachRaw(s.name, [&](std::int64_t id, std::string_view text) { out[s.name][id] = text; });
    return out;
}

// The records that differ between two snapshots, as "store/id".
std::set<std::string> changed(const Snapshot& a, const Snapshot& b) {
    // A record counts as changed when its text differs, when it was removed, or when it was added;
    // a store missing from a snapshot counts as empty.
    std::set<std::string> out;
    for (const auto& s : storeSchema()) {
        const auto& x = a.count(s.name) ? a.at(s.name) : std::map<std::int64_t, std::string>{};
        const auto& y = b.count(s.name) ? b.at(s.name) : std::map<std::int64_t, std::string>{};
        for (const auto& [id, text] : x)
            if (!y.count(id) || y.at(id) != text)
                out.insert(s.name + "/" + std::to_string(id));
        for (const auto& [id, text] : y)
            if (!x.count(id))
                out.insert(s.name + "/" + std::to_string(id));
    }
    return out;
}

} // namespace

// Class 5 (id 1) holds ten students whose keys run against their roll numbers (student id n has
// roll number 11 - n); Class 6 (id 2) is the target, Class 7 (id 3) another class. Every student
// has two marks records, an own working-days record and an activity record in Class 5; both
// classes have their class-level working-days record.
void fillSchool(RecordStore& store) {
    for (const char* name : {"Class 5", "Class 6", "Class 7"})
        store.add("classes", {{"name", name}});
    // Ids count from 1 within each store. Student n owns marks 2n-1 and 2n, working-days record n
    // and activity record n. So the class-level working-days records are 11 and 12, and student
    // 4's Class 7 activity is record 11.
    for (int n = 1; n <= 10; ++n) {
        store.add("students", {{"name", "Student " + std::to_string(n)},
                               {"classId", 1},
                               {"rollNo", std::to_string(11 - n)},
                               {"section", n % 2 ? "A" : "B"},
                               {"photo", n == 4 ? kPhoto : ""},
                               {"fatherName", "Father " + std::to_string(n)},
                               {"unknownField", {{"kept", n}}}});
        for (int subject = 1; subject <= 2; ++subject)
            store.add("marks", {{"studentId", n}, {"subjectId", subject}, {"classId", 1}, {"fa1", 7.5}});
        store.add("workingDays", {{"studentId", n}, {"classId", 1}, {"totalPresent", 200}});
        store.add("otherActivities", {{"studentId", n}, {"classId", 1}, {"act_1", "A"}});
    }
    for (int cls = 1; cls <= 2; ++cls)
        store.add("workingDays", {{"studentId", nullptr}, {"classId", cls}, {"totalWorkingDays", 220}});
    // Student 4 (roll 7): an activity record left in another class, a payment and transport.
    store.add("otherActivities", {{"studentId", 4}, {"classId", 3}, {"act_9", "B"}});
    store.add("feePayments", {{"studentId", 4}, {"receiptNo", "RCP-0001"}, {"amount", 1500}});
    store.add("studentTransport", {{"studentId", 4}, {"routeId", 1}});
}

class PromotionTest : public ::testing::Test {
  protected:
    // Declared before store so the directory exists before the store opens its file in it, and is
    // destroyed only after the store.
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};

    void SetUp() override { fillSchool(store); }

    Json promote(std::vector<std::int64_t> ids, std::int64_t from = 1, std::int64_t to = 2) {
        return promoteStudents(store, {from, to, std::move(ids), "2026-27"}, kNow);
    }
};

TEST_F(PromotionTest, PromotesTheTickedStudentsOnlyAndWritesTheHistoryInRollOrder) {
    const Snapshot before = snapshot(store);
    // Ticked in this order: roll numbers 10, 2 and 7.
    std::vector<std::string> progress;
    // Ids 1, 9 and 4 carry rolls 10, 2 and 7, so the run handles them in the order 9, 4, 1.
    Json r = promoteStudents(store, {1, 2, {1, 9, 4}, "2026-27"}, kNow,
                             [&](std::size_t done, std::size_t total, const std::string& name) {
                                 progress.push_back(std::to_string(done) + "/" + std::to_string(total) + " " +
                                                    name);
                             });
    EXPECT_EQ(r, Json({{"promoted", 3},
                       {"skipped", 0},
                       {"historyId", 1},
                       {"fromClass", "Class 5"},
                       {"toClass", "Class 6"}}));
    // The callback fires before each student with the count done so far and that student's name,
    // then once more with the total and an empty name.
    EXPECT_EQ(progress,
              (std::vector<std::string>{"0/3 Student 9", "1/3 Student 4", "2/3 Student 1", "3/3 "}));

    // Exactly the three students, their marks, working days and activity records (the one in Class 7
    // too), and the new history entry: everything else, the others' records included, is untouched.
    const std::set<std::string> expected = {
        "students/1",
        "students/4",
        "students/9",
        "marks/1",
        "marks/2",
        "marks/7",
        "marks/8",
        "marks/17",
        "marks/18",
        "workingDays/1",
        "workingDays/4",
        "workingDays/9",
        "otherActivities/1",
        "otherActivities/4",
        "otherActivities/9",
        "otherActivities/11",
        "promotionHistory/1",
    };
    const Snapshot after = snapshot(store);
    // Student 4's activity in Class 7 (record 11) changes too. The class-level working days, the
    // payment and the transport record stay untouched.
    EXPECT_EQ(changed(before, after), expected);
    Json s = *store.get("students", 4);
    EXPECT_EQ(s["photo"], kPhoto);
    // Roll number, section, photo and unrecognised fields pass through unchanged; only the class
    // and promotion fields checked below are set.
    EXPECT_EQ(s["rollNo"], "7");
    EXPECT_EQ(s["section"], "B");
    EXPECT_EQ(s["unknownField"], Json({{"kept", 4}}));
    for (const auto& [field, value] : std::vector<std::pair<std::string, Json>>{{"classId", 2},
                                                                                {"prevClassId", 1},
                                                                                {"prevClass", "Class 5"},
                                                                                {"promotedFrom", "Class 5"},
                                                                                {"promotedTo", "Class 6"},
                                                                                {"promotedAt", kNow},
                                                                                {"session", "2026-27"}})
        EXPECT_EQ(s[field], value) << field;

    Json history = getAllPromotionHistory(store);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["date"], kNow);
    EXPECT_EQ(history[0]["fromClass"], "Class 5");
    EXPECT_EQ(history[0]["toClass"], "Class 6");
    EXPECT_EQ(history[0]["session"], "2026-27");
    // The history keeps the id, name and roll of each promoted student in roll order, not tick
    // order.
    EXPECT_EQ(history[0]["students"], Json::parse(R"([{"id":9,"name":"Student 9","rollNo":"2"},
        {"id":4,"name":"Student 4","rollNo":"7"},{"id":1,"name":"Student 1","rollNo":"10"}])"));
}

TEST_F(PromotionTest, RefusalsBeforeAnythingChanges) {
    store.remove("classes", 3);
    // Every student of Class 7 (none) and student 5, moved to Class 6 meanwhile.
    Json moved = *store.get("students", 5);
    moved["classId"] = 2;
    store.put("students", moved);
    const Snapshot before = snapshot(store);
    struct Case {
        std::int64_t from, to;
        std::vector<std::int64_t> ids;
        const char* message;
    };
    // Every refusal must happen before any write, and the snapshot check after each case proves
    // nothing changed. With student 5 moved to class 2 and no record 77, none of the ticked ids is
    // still in Class 5.
    const Case cases[] = {
        {1, 1, {1, 2}, "From and To class cannot be the same"},
        {1, 3, {1, 2}, "The To class no longer exists: choose the class again"},
        {1, 2, {}, "No student is selected"},
        {1,
         2,
         {5, 77},
         "None of the selected students is in class Class 5 any more: load the students again"},
    };
    for (const auto& c : cases) {
        try {
            promote(c.ids, c.from, c.to);
            ADD_FAILURE() << c.message << ": not refused";
        } catch (const RefusedError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(snapshot(store), before) << c.message;
    }
}

TEST_F(PromotionTest, AStudentWhoLeftTheClassMeanwhileIsNotPromoted) {
    Json moved = *store.get("students", 5);
    moved["classId"] = 3;
    store.put("students", moved);
    // Student 5 has left for Class 7, so it is skipped while 6 and 7 are promoted. Its marks stay
    // with it, and the history lists only the two.
    Json r = promote({5, 6, 7});
    EXPECT_EQ(r["promoted"], 2);
    EXPECT_EQ(r["skipped"], 1);
    EXPECT_EQ(store.get("students", 5)->at("classId"), 3);
    EXPECT_EQ(store.getByIndex("marks", "by_student", 5).size(), 2u);
    EXPECT_EQ(getAllPromotionHistory(store)[0]["students"].size(), 2u);
}

TEST_F(PromotionTest, AFailureMidwayChangesNothing) {
    promote({10}); // kept for an undo, which the failed run must not lose
    const Snapshot before = snapshot(store);
    // The store refuses to delete the second student's marks (roll 4 is student 7).
    store.exec("CREATE TRIGGER refuse BEFORE DELETE ON marks WHEN json_extract(old.data,'$.studentId') = 7 "
               "BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    try {
        promote({2, 7, 9});
        ADD_FAILURE() << "not failed";
    } catch (const StoreError& e) {
        // The store's own error text reaches the caller inside a StoreError.
        EXPECT_NE(std::string(e.what()).find("disk refused"), std::string::npos) << e.what();
    }
    EXPECT_EQ(snapshot(store), before);
    // The earlier promotion's undo is still on offer and still names history entry 1.
    ASSERT_TRUE(undoChange(store));
    EXPECT_EQ(undoChange(store)->historyId, 1);
}

TEST_F(PromotionTest, UndoPutsEveryStoreBackByteForByte) {
    const Snapshot before = snapshot(store);
    Json r = promote({1, 4, 9});
    EXPECT_EQ(promotionHistoryView(store)["undoId"], r["historyId"]);
    // restored counts the students put back.
    EXPECT_EQ(undoLastPromotion(store, r["historyId"]),
              Json({{"restored", 3}, {"fromClass", "Class 5"}, {"toClass", "Class 6"}}));
    // Undo returns every store, history included, to its exact text from before the promotion.
    EXPECT_EQ(snapshot(store), before);
    EXPECT_EQ(promotionHistoryView(store)["undoId"], nullptr);
    EXPECT_THROW(undoLastPromotion(store, r["historyId"]), RefusedError);
    // The numbering never goes down: the next entry and the next mark get new numbers.
    EXPECT_EQ(savePromotionHistory(store, {{"date", kNow}}), 2);
    EXPECT_EQ(store.add("marks", {{"studentId", 1}}), 21);
}

TEST_F(PromotionTest, UndoIsRefusedWhenThingsChangedSince) {
    struct Case {
        const char* what;
        std::function<void(RecordStore&)> meanwhile;
        std::string message;
    };
    const std::string lead = "The promotion cannot be undone: ";
    const Case cases[] = {
        {"a new mark",
         [](RecordStore& s) {
             s.add("marks", {{"studentId", 4}, {"classId", 2}, {"fa1", 5}});
         },
         lead + "marks have been entered for Student 4 since"},
        {"a new working day",
         [](RecordStore& s) {
             s.add("workingDays", {{"studentId", 9}, {"classId", 2}, {"totalPresent", 3}});
         },
         lead + "working days have been entered for Student 9 since"},
        {"a new activity grade",
         [](RecordStore& s) {
             s.add("otherActivities", {{"studentId", 1}, {"classId", 2}, {"act_1", "A+"}});
         },
         lead + "activity grades have been entered for Student 1 since"},
        {"an edited student",
         [](RecordStore& s) {
             Json st = *s.get("students", 9);
             st["phone"] = "9999999999";
             s.put("students", st);
         },
         lead + "the record of Student 9 has been changed since"},
        {"a cleared history", [](RecordStore& s) { s.clear("promotionHistory"); },
         lead + "its history entry has been cleared"},
        {"a deleted source class", [](RecordStore& s) { s.remove("classes", 1); },
         lead + "class Class 5 no longer exists"},
        {"a restore",
         [](RecordStore& s) { restoreBackup(s, R"({"version":3,"stores":{}})", RestoreMode::Merge); },
         lead + "a backup was restored after it"},
        {"a reset", [](RecordStore& s) { resetAllData(s); }, lead + "all the data was deleted after it"},
    };
    // Each case gets its own directory and store, so one case's change cannot leak into the next.
    for (const auto& c : cases) {
        TempDir caseDir;
        RecordStore school(caseDir.file("db.sqlite"));
        fillSchool(school);
        Json r = promoteStudents(school, {1, 2, {1, 4, 9}, "2026-27"}, kNow);
        c.meanwhile(school);
        const Snapshot meanwhile = snapshot(school);
        try {
            undoLastPromotion(school, r["historyId"]);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const RefusedError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        // A refused undo must leave the store exactly as it found it.
        EXPECT_EQ(snapshot(school), meanwhile) << c.what;
    }
}

TEST_F(PromotionTest, OnlyTheLastPromotionCanBeUndone) {
    Json first = promote({1});
    // A second promotion, half an hour later and with an empty session, becomes the only one
    // offered for undo.
    Json second = promoteStudents(store, {1, 2, {2}, ""}, "2026-03-20T07:00:00.000Z");
    EXPECT_EQ(promotionHistoryView(store)["undoId"], second["historyId"]);
    try {
        undoLastPromotion(store, first["historyId"]);
        ADD_FAILURE();
    } catch (const RefusedError& e) {
        EXPECT_STREQ(e.what(), "Only the last promotion can be undone");
    }
}

class PromotionDoorTest : public DoorTest {
  protected:
    // Fixes the engine's clock at the moment in kNow, so the history date can be checked against
    // it.
    PromotionDoorTest() : DoorTest([] { return sys_days{2026y / March / 20} + 6h + 30min; }) {}
};

TEST_F(PromotionDoorTest, APromotionRunsAsAJobThatTellsHowFarItHasCome) {
    fillSchool(engine.store());
    EXPECT_EQ(refusal("promoteStudents", {1, 1, {1}, ""}), "From and To class cannot be the same");
    // Every id must be a record id; a single string in the list refuses the whole call.
    EXPECT_EQ(refusal("promoteStudents", {1, 2, {1, "x"}, ""}),
              "promoteStudents: studentIds must be record ids");
    // Students 3 and 2 are both in Class 5. The command returns a job id at once while the
    // promotion runs behind it.
    const std::string job = result("promoteStudents", {1, 2, {3, 2}, "2026-27"})["jobId"];
    Json status;
    std::size_t seen = 0;
    do {
        // Passes the count already seen; done must never go backwards between polls.
        status = result("promotionStatus", {job, seen});
        EXPECT_GE(status["done"].get<std::size_t>(), seen);
        seen = status["done"];
    } while (status["state"] == "running");
    ASSERT_EQ(status["state"], "done") << status;
    EXPECT_EQ(status["result"]["promoted"], 2);
    EXPECT_EQ(status["done"], 2);
    // Once a finished job has been read it is forgotten, so asking about it again is refused.
    EXPECT_EQ(refusal("promotionStatus", {job, 0}), "Unknown promotion job");

    // The main connection sees the job's work, and the history offers its undo.
    EXPECT_EQ(result("getStudentsByClass", {2}).size(), 2u);
    Json view = result("getPromotionHistory");
    EXPECT_EQ(view["entries"][0]["date"], "2026-03-20T06:30:00.000Z");
    EXPECT_EQ(view["undoId"], view["entries"][0]["id"]);
    // Undo through the door restores both students, which empties Class 6 again.
    EXPECT_EQ(result("undoLastPromotion", {view["undoId"]})["restored"], 2);
    EXPECT_EQ(result("getStudentsByClass", {2}).size(), 0u);
}

TEST_F(PromotionDoorTest, AClassIsListedInRollOrder) {
    fillSchool(engine.store());
    Json c = result("getPromotionClass", {1});
    EXPECT_EQ(c["class"], Json({{"id", 1}, {"name", "Class 5"}}));
    ASSERT_EQ(c["students"].size(), 10u);
    // Student 10 has roll 1 and comes first; a student without a photo gets an empty string.
    EXPECT_EQ(c["students"][0],
              Json({{"id", 10}, {"name", "Student 10"}, {"rollNo", "1"}, {"section", "B"}, {"photo", ""}}));
    // Position 6 holds roll 7, which is student 4. A stored photo is given as a photo/ path with a
    // version query, not as its data URL.
    EXPECT_TRUE(c["students"][6]["photo"].get<std::string>().starts_with("photo/4?v="));
    // An unknown class answers with a null class and no students rather than a refusal.
    EXPECT_EQ(result("getPromotionClass", {99}), Json({{"class", nullptr}, {"students", Json::array()}}));
}

TEST_F(PromotionDoorTest, SessionTextFollowsTheAcademicYear) {
    // A session starts on 1 April, so 31 March 2026 falls in 2025-26 while 1 April falls in
    // 2026-27. ahead adds whole years, and the second year is written as its last two digits, so
    // 2099 plus one gives 2100-01.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"2025-07-15", 1, "2026-27"}, {"2026-02-10", 1, "2026-27"}, {"2026-03-31", 0, "2025-26"},
        {"2026-04-01", 0, "2026-27"}, {"2099-12-31", 1, "2100-01"}, {"2025-07-15", 0, "2025-26"},
    };
    for (const auto& [today, ahead, text] : cases)
        EXPECT_EQ(result("getSessionText", {today, ahead}), text) << today << " +" << ahead;
    EXPECT_EQ(refusal("getSessionText", {"15/07/2025", 1}),
              "getSessionText: today must be a date written year-month-day");
}
