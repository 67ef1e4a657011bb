#include "common/fee_coverage.h"
#include "frame/dashboard.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

const Json kFee = {{"classId", 1}, {"inst1", 2500}, {"inst2", 2500}, {"inst3", 2500}, {"inst4", 2500}};

} // namespace

TEST(DueFees, InstalmentsFillInOrderAndCountFromTheirDueDate) {
    struct Case {
        CalendarDay today;
        double paid;
        double due;
    };
    const Case cases[] = {
        {{2025, 8, 20}, 3000, 2000}, // 1 paid, 2 partly paid and due, 3 and 4 not yet due
        {{2025, 8, 15}, 3000, 0},    // the day before 16 August: 2 not due yet
        {{2025, 8, 16}, 3000, 2000}, // due from its first moment
        {{2025, 4, 15}, 0, 0},       // nothing due before 16 April
        {{2025, 4, 16}, 0, 2500},    //
        {{2026, 1, 10}, 0, 7500},    // January belongs to the year that began in April 2025
        {{2026, 1, 16}, 0, 10000},   //
        {{2026, 1, 10}, 6000, 1500}, // 1, 2 paid; 3 has 1000 of 2500
        {{2026, 3, 31}, 12000, 0},   // overpaid: nothing due
        {{2026, 4, 1}, 0, 0},        // a new academic year: its 16 April is still ahead
    };
    for (const auto& c : cases)
        EXPECT_EQ(dueOnDay(kFee, c.paid, c.today), c.due) << c.today.text() << " paid " << c.paid;
}

TEST(DueFees, MissingAndTextAmounts) {
    const Json fee = {{"classId", 1}, {"inst1", "1000"}, {"inst3", 500}, {"inst4", "abc"}};
    EXPECT_EQ(dueOnDay(fee, 0, {2026, 2, 1}), 1500);
    EXPECT_EQ(dueOnDay(fee, 1200, {2026, 2, 1}), 300);
}

class DashboardTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};

    std::int64_t student(const Json& classId, const std::string& name, const Json& createdAt = nullptr) {
        Json s = {{"name", name}, {"classId", classId}, {"rollNo", name.substr(0, 1)}};
        if (!createdAt.is_null())
            s["createdAt"] = createdAt;
        return store.add("students", s);
    }
};

TEST_F(DashboardTest, EmptyStore) {
    const Json d = dashboardSummary(store, {2025, 4, 5}, 330);
    EXPECT_EQ(d["dateLine"], "Saturday, 5 Apr 2025");
    EXPECT_EQ(d["totalStudents"], 0);
    EXPECT_EQ(d["classes"], 0);
    EXPECT_EQ(d["subjects"], 0);
    EXPECT_EQ(d["feeCollectedText"], "₹0");
    EXPECT_EQ(d["dueFeesText"], "₹0");
    EXPECT_EQ(d["recentStudents"], Json::array());
    EXPECT_EQ(d["classStrength"], Json::array());
}

TEST_F(DashboardTest, DueFeesOverStudentsAndClassesWithoutAStructure) {
    store.add("classes", {{"name", "Class 1"}}); // id 1, has a structure
    store.add("classes", {{"name", "Class 2"}}); // id 2, none
    store.add("fees", kFee);
    store.add("fees", {{"classId", 1}, {"inst1", 99999}}); // a second structure of class 1 is not used
    const auto a = student(1, "Asha");
    const auto b = student(1, "Bina");
    const auto c = student(2, "Chetan");
    student("1", "Text class id"); // "1" is not class 1
    store.add("feePayments", {{"studentId", a}, {"amount", 3000}});
    store.add("feePayments", {{"studentId", c}, {"amount", "700"}});
    store.add("feePayments", {{"studentId", b}, {"amount", "n/a"}});
    store.add("subjects", {{"classId", 1}, {"name", "Hindi"}});

    Json d = dashboardSummary(store, {2025, 8, 20}, 330);
    EXPECT_EQ(d["feeCollected"], 3700);
    EXPECT_EQ(d["feeCollectedText"], "₹3,700"); // Chetan's payment counts here
    EXPECT_EQ(d["dueFees"], 2000 + 5000);       // Asha 2000, Bina 2 instalments, Chetan nothing
    EXPECT_EQ(d["dueFeesText"], "₹7,000");
    EXPECT_EQ(d["subjects"], 1);
    EXPECT_EQ(dashboardSummary(store, {2025, 8, 15}, 330)["dueFees"], 2500);
    EXPECT_EQ(dashboardSummary(store, {2026, 1, 10}, 330)["dueFees"], (7500 - 3000) + 7500);
}

// The payment totals are kept between summaries: every change to the payments, from this
// connection, another one, or inside a transaction that is rolled back, shows in the next summary.
TEST_F(DashboardTest, KeptPaymentTotalsFollowEveryChange) {
    store.add("classes", {{"name", "Class 1"}});
    store.add("fees", kFee);
    const auto a = student(1, "Asha");
    const CalendarDay day{2025, 8, 20};
    auto figures = [&] {
        const Json d = dashboardSummary(store, day, 330);
        return std::pair{d["feeCollected"].get<double>(), d["dueFees"].get<double>()};
    };
    EXPECT_EQ(figures(), std::pair(0.0, 5000.0));
    const auto p = store.add("feePayments", {{"studentId", a}, {"amount", 3000}});
    EXPECT_EQ(figures(), std::pair(3000.0, 2000.0));
    {
        RecordStore other(dir.file("db.sqlite"));
        other.put("feePayments", {{"id", p}, {"studentId", a}, {"amount", 4000}});
    }
    EXPECT_EQ(figures(), std::pair(4000.0, 1000.0));
    try {
        store.transaction([&] {
            store.remove("feePayments", p);
            EXPECT_EQ(figures(), std::pair(0.0, 5000.0)); // inside: the uncommitted state
            throw std::runtime_error("undo");
        });
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(figures(), std::pair(4000.0, 1000.0));
    store.clear("feePayments");
    EXPECT_EQ(figures(), std::pair(0.0, 5000.0));
}

TEST_F(DashboardTest, RecentStudentsNewestFirstSixOfThem) {
    store.add("classes", {{"name", "<b>Class 1</b>"}});
    student(Json(), "NoDate");
    for (int i = 1; i <= 7; ++i)
        student(1, "S" + std::to_string(i), "2025-04-0" + std::to_string(i) + "T20:00:00.000Z");
    student(9, "Twin", "2025-04-03T20:00:00.000Z");   // same moment as S3, added later
    student(1, "Zoned", "2025-04-06T01:00:00+05:30"); // = 2025-04-05T19:30Z, before S5
    const Json recent = dashboardSummary(store, {2025, 4, 10}, 330)["recentStudents"];
    ASSERT_EQ(recent.size(), 6u);
    std::vector<std::string> names;
    for (const auto& r : recent)
        names.push_back(r["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"S7", "S6", "S5", "Zoned", "S4", "S3"}));
    EXPECT_EQ(recent[0]["className"], "<b>Class 1</b>");
    EXPECT_EQ(recent[0]["date"], "08 Apr 2025"); // 20:00 UTC is the next morning in India
    EXPECT_EQ(recent[0]["rollNo"], "S");

    const Json later = dashboardSummary(store, {2025, 4, 10}, 0)["recentStudents"];
    EXPECT_EQ(later[0]["date"], "07 Apr 2025");
}

TEST_F(DashboardTest, RecentStudentsWithoutClassOrRollShowDashes) {
    store.add("students", {{"name", "Ravi"}, {"classId", 5}, {"createdAt", "2025-04-01T00:00:00Z"}});
    const Json r = dashboardSummary(store, {2025, 4, 10}, 330)["recentStudents"][0];
    EXPECT_EQ(r["className"], "—");
    EXPECT_EQ(r["rollNo"], "—");
}

TEST_F(DashboardTest, ClassStrengthBarsByNameAgainstTheLargestClass) {
    const auto c10 = store.add("classes", {{"name", "Class 2"}});
    const auto c5 = store.add("classes", {{"name", "Class 10"}});
    const auto c0 = store.add("classes", {{"name", "Class 1"}});
    const auto c3 = store.add("classes", {{"name", "Nursery"}});
    for (int i = 0; i < 10; ++i)
        student(c10, "A");
    for (int i = 0; i < 5; ++i)
        student(c5, "B");
    for (int i = 0; i < 3; ++i)
        student(c3, "C");
    const Json s = dashboardSummary(store, {2025, 4, 10}, 330)["classStrength"];
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], Json({{"id", c0}, {"name", "Class 1"}, {"count", 0}, {"percent", 0}}));
    EXPECT_EQ(s[1], Json({{"id", c5}, {"name", "Class 10"}, {"count", 5}, {"percent", 50}}));
    EXPECT_EQ(s[2], Json({{"id", c10}, {"name", "Class 2"}, {"count", 10}, {"percent", 100}}));
    EXPECT_EQ(s[3]["percent"], 30);

    // Students of a class that no longer exists still set the scale; 10 of 16 = 62.5 rounds up.
    for (int i = 0; i < 16; ++i)
        student(99, "Z");
    const Json t = dashboardSummary(store, {2025, 4, 10}, 330)["classStrength"];
    EXPECT_EQ(t[2]["percent"], 63);
    EXPECT_EQ(t[1]["percent"], 31);
    EXPECT_EQ(t[3]["percent"], 19);
}

TEST_F(DashboardTest, ClassStrengthListsClassesInTheOrderOfNames) {
    // Letters without regard to case first, character by character: never byte order ("B" before
    // "a") and never numeric order ("Class 2" before "Class 10").
    for (const char* name : {"Nursery", "B", "Class 10", "a", "KG", "class 1", "Class 2"})
        store.add("classes", {{"name", name}});
    const Json strength = dashboardSummary(store, {2025, 4, 10}, 330)["classStrength"];
    Json names = Json::array();
    for (const auto& c : strength)
        names.push_back(c["name"]);
    EXPECT_EQ(names, Json({"a", "B", "class 1", "Class 10", "Class 2", "KG", "Nursery"}));
}
