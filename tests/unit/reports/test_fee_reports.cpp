#include "reports/fee_reports.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// Class 3 has two fee structures (the later one, 10000, counts), Class 4 none, Class 5 one whose
// fee is stored as text. Sita paid 3000 while she was in Class 4, and one payment names a class
// that is gone.
struct FeeSchool {
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
    std::int64_t c3 = store.add("classes", {{"name", "Class 3"}});
    std::int64_t c4 = store.add("classes", {{"name", "Class 4"}});
    std::int64_t c5 = store.add("classes", {{"name", "Class 5"}});

    std::int64_t student(const char* name, std::int64_t classId, Json extra = Json::object()) {
        extra["name"] = name;
        extra["classId"] = classId;
        return store.add("students", extra);
    }
    void pay(std::int64_t studentId, std::int64_t classId, Json amount) {
        store.add("feePayments", {{"studentId", studentId}, {"classId", classId}, {"amount", amount}});
    }

    FeeSchool() {
        store.add("fees", {{"classId", c3}, {"annualFee", 8000}});
        store.add("fees", {{"classId", c5}, {"annualFee", "6000"}});
        store.add("fees", {{"classId", c3}, {"annualFee", 10000}});
        const auto ravi =
            student("Ravi", c3, {{"rollNo", "2"}, {"phone", ""}, {"fatherPhone", "9829000001"}});
        const auto sita = student("Sita", c3, {{"rollNo", "10"}, {"phone", "9829000002"}});
        const auto mohan = student("Mohan", c3);
        const auto gita = student("Gita", c3);
        student("Gopal", c4);
        student("Kamla", c5);
        pay(ravi, c3, 7500);
        pay(sita, c3, "2500");
        pay(sita, c3, 1000);
        pay(sita, c4, 3000);
        pay(mohan, c3, 10000);
        pay(gita, c3, 12000);
        pay(gita, 99, 500);
    }
};

} // namespace

// Paid exactly or more: not due; no structure: not due; pending is the whole year's balance.
TEST(FeeReports, FeeDueLargestFirstFromTheLastStructure) {
    FeeSchool s;
    EXPECT_EQ(feeDueReport(s.store, Json()), (Json{{"totalOutstanding", "₹12,000"},
                                                   {"count", 3},
                                                   {"rows",
                                                    {{{"name", "Kamla"},
                                                      {"rollNo", "—"},
                                                      {"className", "Class 5"},
                                                      {"annualFee", "₹6,000"},
                                                      {"paid", "₹0"},
                                                      {"pending", "₹6,000"},
                                                      {"phone", "—"}},
                                                     {{"name", "Sita"},
                                                      {"rollNo", "10"},
                                                      {"className", "Class 3"},
                                                      {"annualFee", "₹10,000"},
                                                      {"paid", "₹6,500"},
                                                      {"pending", "₹3,500"},
                                                      {"phone", "9829000002"}},
                                                     {{"name", "Ravi"},
                                                      {"rollNo", "2"},
                                                      {"className", "Class 3"},
                                                      {"annualFee", "₹10,000"},
                                                      {"paid", "₹7,500"},
                                                      {"pending", "₹2,500"},
                                                      {"phone", "9829000001"}}}}}));
    const auto one = feeDueReport(s.store, Json(s.c5));
    EXPECT_EQ(one["count"], 1);
    EXPECT_EQ(one["rows"][0]["name"], "Kamla");
    EXPECT_EQ(feeDueReport(s.store, Json(s.c4))["rows"], Json::array());
}

TEST(FeeReports, EqualPendingAmountsKeepRegisterOrder) {
    FeeSchool s;
    s.student("Zoya", s.c5, {{"rollNo", "2"}});
    s.student("Anil", s.c5, {{"rollNo", "10"}});
    std::vector<std::string> names;
    const Json report = feeDueReport(s.store, Json(s.c5));
    for (const auto& r : report["rows"])
        names.push_back(r["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Kamla", "Zoya", "Anil"}));
}

// Class 3 collected 33000 of 40000: 82.5 % rounds up to 83. Class 4 has no target but took Sita's
// 3000, so its pending is negative. The payment under a gone class counts nowhere.
TEST(FeeReports, CollectionGroupedByThePaymentsClass) {
    FeeSchool s;
    EXPECT_EQ(feeCollectionSummary(s.store), (Json{{"rows",
                                                    {{{"className", "Class 3"},
                                                      {"students", 4},
                                                      {"target", "₹40,000"},
                                                      {"collected", "₹33,000"},
                                                      {"pending", "₹7,000"},
                                                      {"pendingAbove0", true},
                                                      {"pct", 83}},
                                                     {{"className", "Class 4"},
                                                      {"students", 1},
                                                      {"target", "₹0"},
                                                      {"collected", "₹3,000"},
                                                      {"pending", "₹-3,000"},
                                                      {"pendingAbove0", false},
                                                      {"pct", 0}},
                                                     {{"className", "Class 5"},
                                                      {"students", 1},
                                                      {"target", "₹6,000"},
                                                      {"collected", "₹0"},
                                                      {"pending", "₹6,000"},
                                                      {"pendingAbove0", true},
                                                      {"pct", 0}}}},
                                                   {"total",
                                                    {{"className", "TOTAL"},
                                                     {"students", 6},
                                                     {"target", "₹46,000"},
                                                     {"collected", "₹36,000"},
                                                     {"pending", "₹10,000"},
                                                     {"pendingAbove0", true},
                                                     {"pct", 78}}}}));
}

TEST(FeeReports, OverCollectionGoesAboveAHundredPerCent) {
    FeeSchool s;
    s.pay(1, s.c5, 6000);
    s.pay(1, s.c5, 3000);
    const auto row = feeCollectionSummary(s.store)["rows"][2];
    EXPECT_EQ(row["pct"], 150);
    EXPECT_EQ(row["pending"], "₹-3,000");
    EXPECT_EQ(row["pendingAbove0"], false);
}
