/*
 * Checks that records whose stored text cannot be read are skipped rather than failing the
 * commands that list them, and that storeInfo names each skipped record. The fixture builds a
 * small school through the command door. It then writes two unreadable rows straight into the
 * store with exec, which bypasses the save commands. Both tests start from that same data.
 */
#include "door_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace sorvint;

// A record that SQLite's own JSON reader passes but that is no JSON this program reads: a lone
// surrogate in a \u escape. Written straight into the file, as another program could.
class UnreadableRecordTest : public DoorTest {
  protected:
    UnreadableRecordTest() {
        cls = result("saveClass", {{{"name", "Class 5"}}});
        result("saveFeeStructure", {{{"classId", cls}, {"annualFee", 12000}}});
        result("saveSubject", {{{"classId", cls}, {"name", "Maths"}, {"type", "Main"}, {"mm_fa1", 10}}});
        for (const char* name : {"Asha", "Ravi"})
            result("saveStudent", {{{"name", name}, {"classId", cls}, {"rollNo", name}}});
        // This is the only readable payment and it belongs to student 1. The unreadable payment 7
        // belongs to student 2, so any total for student 2 must come out as zero once record 7 is
        // skipped.
        result("savePayment", {{{"studentId", 1}, {"amount", 500}, {"receiptNo", "RCP-0001"}}});
        // cls.dump() writes the class id as JSON text, so the unreadable student points at the
        // real class and turns up wherever Class 5's students are gathered.
        engine.store().exec("INSERT INTO students (id, data) VALUES (3, "
                            "'{\"id\":3,\"name\":\"\\ud800\",\"classId\":" +
                            cls.dump() + ",\"rollNo\":\"3\"}')");
        engine.store().exec("INSERT INTO feePayments (id, data) VALUES (7, "
                            "'{\"id\":7,\"studentId\":2,\"amount\":900,\"remarks\":\"\\udc00\"}')");
    }
    Json cls;
};

TEST_F(UnreadableRecordTest, OneUnreadableRecordNoLongerStopsWholePages) {
    // Each command is paired with the arguments it needs; a page counts as working when it answers
    // with status 200.
    const std::pair<const char*, Json> pages[] = {
        {"getAllStudents", Json::array()},
        {"getStudentsByClass", Json::array({cls})},
        {"getFeeCollection", {nullptr, "2025-08-16"}},
        {"getCollectState", {2, 330}},
        {"getDashboardSummary", {"2025-08-16", 330}},
        {"getStudentRegisterReport", {nullptr, 330}},
        {"getFeeDueReport", Json::array({nullptr})},
        {"getFeeCollectionSummary", Json::array()},
        {"getClassStrengthReport", Json::array()},
        {"getMarksSummary", Json::array({cls})},
        {"getMarksEntryClass", Json::array({cls})},
        {"getIdCardsDocument", Json::array({cls})},
        {"getStudentRegister", Json::array()},
        {"getAllPayments", Json::array()},
    };
    for (const auto& [command, args] : pages) {
        // Labels any failure inside the loop with the command that caused it.
        SCOPED_TRACE(command);
        const auto answer = call(command, args);
        EXPECT_EQ(answer.status, 200) << answer.body;
    }
    // Three student rows exist but only two are readable: student 3 is dropped, neither counted
    // nor replaced.
    EXPECT_EQ(result("getAllStudents").size(), 2u);
    EXPECT_EQ(result("getMarksEntryClass", {cls})["students"].size(), 2u);
    EXPECT_EQ(result("getIdCardsDocument", {cls})["count"], 2);
    EXPECT_EQ(result("getAllPayments").size(), 1u);
    // Student 2's only payment is the unreadable record 7 of 900, so paid is 0 rather than 900.
    EXPECT_EQ(result("getCollectState", {2, 330})["paid"], 0);
}

TEST_F(UnreadableRecordTest, EveryPageIsToldWhichRecordsAreLeftOut) {
    const Json unreadable = result("storeInfo")["unreadable"];
    // One entry per unreadable row, listed with students before feePayments.
    ASSERT_EQ(unreadable.size(), 2u) << unreadable;
    EXPECT_EQ(unreadable[0]["store"], "students");
    EXPECT_EQ(unreadable[0]["id"], 3);
    EXPECT_EQ(unreadable[0]["message"],
              "Record 3 of students cannot be read and is left out; restore a backup or remove it from the "
              "Backup page");
    EXPECT_EQ(unreadable[1]["store"], "feePayments");
    EXPECT_EQ(unreadable[1]["id"], 7);

    // A single record asked for by its id still says why it cannot be given.
    EXPECT_NE(call("getStudent", {3}).status, 200);
    // Once it is removed, nothing is said any more.
    result("dbDelete", {"students", 3});
    // Both rows must be removed before the list empties; deleting only one would still leave one
    // entry.
    result("dbDelete", {"feePayments", 7});
    EXPECT_EQ(result("storeInfo")["unreadable"], Json::array());
}
