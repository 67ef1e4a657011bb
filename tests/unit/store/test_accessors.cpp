/*
 * Tests the record accessors over a RecordStore kept in a temporary SQLite file: saving with and
 * without an id, the single school profile, the order and migration of the promotion history, and
 * the student and class cascades. The cascade tests share a small school built in SetUp, whose ids
 * line up so each expected list can be checked by hand.
 */
#include "common/errors.h"
#include "store/accessors.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

class AccessorsTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};

    // Ids of a store's records in the order getAll answers them, for comparing with an expected
    // list.
    std::vector<std::int64_t> ids(std::string_view name) {
        std::vector<std::int64_t> out;
        for (const auto& r : store.getAll(name))
            out.push_back(r["id"]);
        return out;
    }
};

TEST_F(AccessorsTest, SaveAddsWithoutIdAndReplacesWithOne) {
    // A missing, null or zero id each adds a record, taking 1, 2 and 3 in turn; a given id 2
    // replaces that record in place, and a text id is refused.
    EXPECT_EQ(saveRecord(store, "classes", {{"name", "A"}}), 1);
    EXPECT_EQ(saveRecord(store, "classes", {{"id", nullptr}, {"name", "B"}}), 2);
    EXPECT_EQ(saveRecord(store, "classes", {{"id", 0}, {"name", "C"}}), 3);
    EXPECT_EQ(saveRecord(store, "classes", {{"id", 2}, {"name", "B2"}}), 2);
    EXPECT_EQ(store.get("classes", 2)->at("name"), "B2");
    EXPECT_EQ(store.get("classes", 3)->at("id"), 3);
    EXPECT_THROW(saveRecord(store, "classes", {{"id", "x"}}), RefusedError);
}

TEST_F(AccessorsTest, SchoolProfileStaysOneRecordWithTheFirstId) {
    EXPECT_TRUE(loadSchoolInfo(store).is_null());
    EXPECT_EQ(saveSchoolInfo(store, {{"schoolName", "A"}, {"contact", "1"}}), 1);
    // The id 77 sent in is ignored and the profile keeps id 1; the contact field from the first
    // save is gone, so a save replaces the whole record.
    EXPECT_EQ(saveSchoolInfo(store, {{"schoolName", "B"}, {"id", 77}}), 1);
    EXPECT_EQ(store.count("school"), 1);
    EXPECT_EQ(loadSchoolInfo(store), Json({{"schoolName", "B"}, {"id", 1}}));
}

TEST_F(AccessorsTest, PromotionHistoryNewestFirstAndAlwaysAdded) {
    savePromotionHistory(store, {{"date", "2025-04-01T10:00:00.000Z"}, {"n", 1}});
    savePromotionHistory(store, {{"date", "2026-04-01T10:00:00.000Z"}, {"n", 2}});
    // An id given here does not replace entry 1: a third entry is added and gets id 3.
    savePromotionHistory(store, {{"id", 1}, {"date", "2025-04-01T10:00:00.000Z"}, {"n", 3}});
    Json all = getAllPromotionHistory(store);
    ASSERT_EQ(all.size(), 3u);
    // Newest date first: n 2 from 2026, then the two equal 2025 dates, with the lower id first.
    EXPECT_EQ(all[0]["n"], 2);
    EXPECT_EQ(all[1]["n"], 1);
    EXPECT_EQ(all[2]["n"], 3);
    EXPECT_EQ(all[2]["id"], 3);
}

// Dates are compared as moments, not as text: 12:00+05:30 is 06:30 UTC and falls after 07:00Z.
// 2024-12-31 is the oldest moment, text that is no date follows the dated entries, and the entry
// with no date comes last. On equal moments the lower id comes first, as ids 1 and 6 show.
TEST_F(AccessorsTest, PromotionHistoryOrdersByTheMomentEachDateNames) {
    // Dates as a restore or an earlier version may carry them; n is the expected place.
    const std::pair<Json, int> entries[] = {
        {"2025-04-01T12:00:00+05:30", 3}, // 06:30 UTC
        {"2025-04-01T10:30:00Z", 1},
        {"not a date", 6},
        {"2025-04-01T07:00:00.000Z", 2},
        {Json(), 7},
        {"2025-04-01T06:30:00.000Z", 4}, // the same moment as the first: key order
        {"2024-12-31", 5},
    };
    // The null date is saved with no date field at all, as the fifth entry with id 5.
    for (const auto& [date, n] : entries)
        savePromotionHistory(store, date.is_null() ? Json{{"n", n}} : Json{{"date", date}, {"n", n}});
    Json all = getAllPromotionHistory(store);
    ASSERT_EQ(all.size(), std::size(entries));
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]["n"], i + 1) << all[i];
}

TEST_F(AccessorsTest, PromotionHistoryMigration) {
    // An empty text reports that nothing was migrated; an empty object or list counts as migrated
    // but adds no entry.
    EXPECT_FALSE(migratePromotionHistory(store, ""));
    EXPECT_THROW(migratePromotionHistory(store, "{not json"), RefusedError);
    EXPECT_TRUE(migratePromotionHistory(store, "{}"));
    EXPECT_TRUE(migratePromotionHistory(store, "[]"));
    EXPECT_EQ(store.count("promotionHistory"), 0);
    // Old ids 9, 8 and 7 are dropped: the store numbers the entries anew, and the one listed last,
    // n 3, gets id 1.
    EXPECT_TRUE(migratePromotionHistory(store, R"([{"id":9,"n":1},{"id":8,"n":2},{"id":7,"n":3}])"));
    Json all = store.getAll("promotionHistory");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], Json({{"n", 3}, {"id", 1}}));
    EXPECT_EQ(all[2]["n"], 1);
    // With entries already in the store, nothing is merged.
    EXPECT_TRUE(migratePromotionHistory(store, R"([{"n":4}])"));
    EXPECT_EQ(store.count("promotionHistory"), 3);
    // A bad entry midway writes nothing.
    store.clear("promotionHistory");
    // The non-object entry 5 comes after a valid one, yet the valid one is not written either.
    EXPECT_THROW(migratePromotionHistory(store, R"([{"n":1}, 5])"), RefusedError);
    EXPECT_EQ(store.count("promotionHistory"), 0);
}

// A school with two classes; class 1 holds students 1 and 2, class 2 holds student 3.
class CascadeTest : public AccessorsTest {
  protected:
    // Ids follow the order of adding. Students, marks, fee payments and transport payments 1 to 3
    // match the student ids; working days 1 to 3 are per student and 4 and 5 per class;
    // studentTransport 1 and 2 belong to student 1.
    void SetUp() override {
        store.add("classes", {{"name", "Class 1"}});
        store.add("classes", {{"name", "Class 2"}});
        for (int s = 1; s <= 3; ++s) {
            const int cls = s == 3 ? 2 : 1;
            store.add("students", {{"name", "S" + std::to_string(s)}, {"classId", cls}});
            store.add("marks", {{"studentId", s}, {"classId", cls}, {"subjectId", cls}});
            store.add("feePayments", {{"studentId", s}, {"receiptNo", "RCP-000" + std::to_string(s)}});
            store.add("workingDays", {{"studentId", s}, {"classId", cls}});
            store.add("transportPayments", {{"studentId", s}, {"month", "April"}});
        }
        // Student 1 rides two routes; student 2 none (keeps his transport payment).
        store.add("studentTransport", {{"studentId", 1}, {"routeId", 1}});
        store.add("studentTransport", {{"studentId", 1}, {"routeId", 2}});
        store.add("studentTransport", {{"studentId", 3}, {"routeId", 1}});
        for (int cls = 1; cls <= 2; ++cls) {
            store.add("subjects", {{"classId", cls}, {"name", "Maths"}});
            store.add("fees", {{"classId", cls}});
            store.add("workingDays", {{"studentId", nullptr}, {"classId", cls}});
            store.add("otherActivities", {{"classId", cls}});
            store.add("oaSubjects", {{"classId", cls}});
        }
        store.add("transportRoutes", {{"name", "Route 1"}});
        store.add("promotionHistory", {{"studentId", 1}});
        store.add("receipts", {{"x", 1}});
    }
};

TEST_F(CascadeTest, StudentCascadeRemovesWhatHangsOnTheStudent) {
    // Records on student 1 go from every store keyed by student, both route assignments included,
    // while the promotion entry naming him and the class-wide activities stay.
    deleteStudentCascade(store, 1);
    EXPECT_EQ(ids("students"), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(ids("marks"), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(ids("feePayments"), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(ids("transportPayments"), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(ids("studentTransport"), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(store.getByIndex("workingDays", "by_student", 1).size(), 0u);
    EXPECT_EQ(store.count("promotionHistory"), 1);
    EXPECT_EQ(store.count("otherActivities"), 2);
    deleteStudentCascade(store, 2); // no transport: the payment stays
    EXPECT_EQ(ids("transportPayments"), (std::vector<std::int64_t>{2, 3}));
}

TEST_F(CascadeTest, ClassCascadeRemovesTheClassAndEverythingOnIt) {
    deleteClassCascade(store, 1);
    EXPECT_EQ(ids("classes"), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(ids("students"), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(ids("subjects"), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(ids("marks"), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(ids("fees"), (std::vector<std::int64_t>{2}));
    // Of the five working-day records, those of students 1 and 2 and of class 1 go.
    EXPECT_EQ(store.count("workingDays"), 2); // student 3's and class 2's
    EXPECT_EQ(store.count("otherActivities"), 1);
    EXPECT_EQ(store.count("oaSubjects"), 1);
    EXPECT_EQ(store.count("feePayments"), 1);
    // Student 2 had no transport assignment, so his payment stays.
    EXPECT_EQ(ids("transportPayments"), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(store.count("transportRoutes"), 1);
    EXPECT_EQ(store.count("promotionHistory"), 1);
    EXPECT_EQ(store.count("receipts"), 1);
}

TEST_F(CascadeTest, AFailureMidwayLeavesEverythingAsItWas) {
    // A record that cannot be read as a record makes the cascade fail after it has deleted students.
    store.exec("INSERT INTO oaSubjects (id, data) VALUES (99, '{\"classId\":1,\"id\":\"broken\"}')");
    const auto before = store.count("students") + store.count("marks") + store.count("subjects");
    EXPECT_ANY_THROW(deleteClassCascade(store, 1));
    // The counts match, and class 1 and every route assignment are still there, so the deletions
    // made before the failure were undone with it.
    EXPECT_EQ(store.count("students") + store.count("marks") + store.count("subjects"), before);
    EXPECT_EQ(ids("classes"), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(ids("studentTransport"), (std::vector<std::int64_t>{1, 2, 3}));
}
