/*
 * Checks transport fees: month statuses, the assignment of students to routes, the collection
 * table and its summary, collecting one or several months, removing and editing assignments,
 * routes, and search by father's name. Months are numbered from 0 for January throughout. The
 * fixture saves one class, a route whose name carries spaces, and Ravi with roll 3. assign, pay
 * and collect then build assignments, raw payments and collectTransportFee requests on top of
 * that; the second element of collect's result is the day the request is judged on.
 */
#include "door_fixture.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

class TransportTest : public DoorTest {
  protected:
    void SetUp() override {
        cls = result("saveClass", {{{"name", "Class 5"}}});
        // The spaces around the name show that it is stored trimmed, as Route 1.
        route = result("saveRoute", {{{"name", " Route 1 "}, {"fromTo", "Kota → School"}, {"dist", "8.5"}}});
        student = addStudent("Ravi", "3");
    }
    Json addStudent(const std::string& name, const std::string& roll) {
        return result("saveStudent", {{{"name", name}, {"classId", cls}, {"rollNo", roll}}});
    }
    // The pickup carries spaces so tests can check that it comes back trimmed.
    Json assign(const Json& sid, Json fee, int joinMonth, int joinYear) {
        return result("saveStudentTransport", {{{"studentId", sid},
                                                {"routeId", route},
                                                {"fee", std::move(fee)},
                                                {"joinMonth", joinMonth},
                                                {"joinYear", joinYear},
                                                {"pickup", " Main Chowk "}}});
    }
    // Writes through dbAdd, which skips collectTransportFee's checks; the default receipt TR-0001
    // is why a later dialog offers TR-0002.
    void pay(const Json& sid, int month, int year, int amount, const std::string& receiptNo = "TR-0001",
             const std::string& date = "2025-07-10") {
        result("dbAdd", {"transportPayments",
                         {{"studentId", sid},
                          {"month", month},
                          {"year", year},
                          {"amount", amount},
                          {"receiptNo", receiptNo},
                          {"date", date}}});
    }
    // The dialog's own month is 6, which is July 2025. The months list holds the ticked months,
    // and when it is not empty it is used in place of the dialog's month.
    Json collect(Json amount, Json months, const std::string& receiptNo = "TR-0100") {
        return Json::array({{{"studentId", student},
                             {"month", 6},
                             {"year", 2025},
                             {"months", std::move(months)},
                             {"amount", std::move(amount)},
                             {"date", "2025-08-10"},
                             {"receiptNo", receiptNo},
                             {"mode", "Online"},
                             {"remarks", " ok "}},
                            "2025-08-10"});
    }
    static Json months(std::initializer_list<std::pair<int, int>> list) {
        Json out = Json::array();
        for (auto [m, y] : list)
            out.push_back({{"month", m}, {"year", y}});
        return out;
    }
    // Reads page 1 of one month's table with an empty search.
    Json table(int month, int year, const std::string& today, const std::string& show = "all") {
        return result("getTransportCollection", {month, year, nullptr, "", show, today, 1});
    }
    Json cls, route, student;
};

} // namespace

TEST_F(TransportTest, MonthStatusesAcrossMonthAndYearEnds) {
    struct Case {
        int month, year;
        std::string today, status;
    };
    // Joined December 2025.
    const Case cases[] = {
        {10, 2025, "2026-01-05", "not-started"}, {11, 2025, "2026-01-05", "overdue"},
        {0, 2026, "2026-01-05", "due"},          {1, 2026, "2026-01-05", "upcoming"},
        {11, 2024, "2026-01-05", "not-started"}, {11, 2025, "2025-12-31", "due"},
        {0, 2026, "2025-12-31", "upcoming"},     {11, 2025, "2026-01-01", "overdue"},
        {11, 2026, "2026-01-05", "upcoming"},
    };
    // The arguments are month, year, join month 11, join year 2025, then today. A month before
    // December 2025 is not-started, the month that holds today is due, a later month is upcoming,
    // and a past month is overdue from the first day of the next month: December 2025 is due on 31
    // December and overdue on 1 January 2026.
    for (const auto& c : cases)
        EXPECT_EQ(result("getMonthStatus", {c.month, c.year, 11, 2025, c.today}), c.status)
            << c.month << "/" << c.year << " on " << c.today;
}

TEST_F(TransportTest, TransportReceiptNumbersRunApartFromFeeReceipts) {
    // With no transport payments yet, the series starts at 0001.
    EXPECT_EQ(result("nextTrReceiptNo"), "TR-0001");
    result("dbAdd", {"feePayments", {{"studentId", student}, {"amount", 10}, {"receiptNo", "RCP-0420"}}});
    // RCP numbers on record do not move the TR series.
    EXPECT_EQ(result("nextTrReceiptNo"), "TR-0001"); // only RCP numbers on record
    pay(student, 0, 2025, 10, "TR-0009");
    pay(student, 1, 2025, 10, "TR-0010");
    EXPECT_EQ(result("nextTrReceiptNo"), "TR-0011");
    pay(student, 2, 2025, 10, "TR-9999");
    // Past 9999 the number simply grows to five digits.
    EXPECT_EQ(result("nextTrReceiptNo"), "TR-10000");
    // The RCP series still follows only RCP-0420.
    EXPECT_EQ(result("nextReceiptNo"), "RCP-0421");
}

TEST_F(TransportTest, AssignmentsAreCheckedAndOnePerStudent) {
    const std::string required = "Student, Route, Fee aur Joining Month/Year required";
    struct Case {
        Json fee, joinMonth, joinYear;
    };
    // Refused here: fees that are not positive whole rupees, months outside 0 to 11, and years
    // such as 20, 2100 or null, all with the one message.
    const Case refused[] = {
        {0, 3, 2025},    {-400, 3, 2025}, {"", 3, 2025}, {400.5, 3, 2025}, {"400.50", 3, 2025},
        {400, 12, 2025}, {400, -1, 2025}, {400, 3, 20},  {400, 3, 2100},   {400, 3, nullptr},
    };
    for (const auto& c : refused)
        EXPECT_EQ(refusal("saveStudentTransport", {{{"studentId", student},
                                                    {"routeId", route},
                                                    {"fee", c.fee},
                                                    {"joinMonth", c.joinMonth},
                                                    {"joinYear", c.joinYear}}}),
                  required)
            << c.fee << " " << c.joinMonth << " " << c.joinYear;
    // Route 99 does not exist.
    EXPECT_EQ(
        refusal(
            "saveStudentTransport",
            {{{"studentId", student}, {"routeId", 99}, {"fee", 400}, {"joinMonth", 0}, {"joinYear", 2025}}}),
        required);
    EXPECT_EQ(result("getAllStudentTransport").size(), 0u);

    // A fee given as text is accepted.
    const Json id = assign(student, "400", 0, 2025); // January is month 0
    // A second assignment for the same student is refused, and the message names the student.
    EXPECT_EQ(refusal("saveStudentTransport", {{{"studentId", student},
                                                {"routeId", route},
                                                {"fee", 500},
                                                {"joinMonth", 0},
                                                {"joinYear", 2025}}}),
              "Ravi already has a transport assignment");
    // Editing keeps the one assignment.
    result("saveStudentTransport", {{{"id", id},
                                     {"studentId", student},
                                     {"routeId", route},
                                     {"fee", 500},
                                     {"joinMonth", 1},
                                     {"joinYear", 2025}}});
    // Passing the assignment's id made that save an edit, so one record remains, with the new fee
    // and month.
    const Json all = result("getAllStudentTransport");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["fee"], 500);
    EXPECT_EQ(all[0]["joinMonth"], 1);
}

TEST_F(TransportTest, TheFormOffersUnassignedStudentsInRollOrder) {
    const Json s10 = addStudent("Asha", "10");
    const Json s2 = addStudent("Mohan", "2");
    const Json none = addStudent("Zoya", "");
    // Ravi is now assigned, so he drops out of the choices.
    const Json id = assign(student, 400, 3, 2025);
    auto texts = [&](const Json& editing) {
        std::vector<std::string> out;
        for (const auto& s : result("getAssignableStudents", {cls, editing}))
            out.push_back(s["text"]);
        return out;
    };
    // An empty roll shows as — and sorts first; the rest follow natural number order, so 2 comes
    // before 10.
    EXPECT_EQ(texts(nullptr),
              (std::vector<std::string>{"Zoya (Roll: —)", "Mohan (Roll: 2)", "Asha (Roll: 10)"}));
    // Passing the student being edited puts Ravi back among the choices.
    EXPECT_EQ(texts(student), (std::vector<std::string>{"Zoya (Roll: —)", "Mohan (Roll: 2)", "Ravi (Roll: 3)",
                                                        "Asha (Roll: 10)"}));
    // The class id given as text finds the same three students.
    EXPECT_EQ(result("getAssignableStudents", {Json(std::to_string(cls.get<int>())), nullptr}).size(), 3u);
    (void)id, (void)s10, (void)s2, (void)none;
}

TEST_F(TransportTest, PartlyPaidMonthsShowWhatIsPaidAndDue) {
    // Ravi joined in June 2025 (month 5), and 150 of July's 400 is paid.
    assign(student, 400, 5, 2025);
    pay(student, 6, 2025, 150);
    struct Case {
        int month;
        std::string pill, action, tint;
    };
    const Case cases[] = {
        {6, "⏰ Partial · ₹150 paid · ₹250 due", "💳 Pay Balance", "partial"},
        {5, "⚠️ Overdue", "💳 Collect", "overdue"},
        {7, "⏰ Due", "💳 Collect", "due"},
        {8, "📅 Upcoming", "—", ""},
    };
    for (const auto& c : cases) {
        // On 10 August, June is unpaid and overdue, July is partial with its paid and due parts,
        // August is due, and September is upcoming with no action.
        const Json row = table(c.month, 2025, "2025-08-10")["rows"][0];
        EXPECT_EQ(row["pill"]["text"], c.pill) << c.month;
        EXPECT_EQ(row["action"]["text"], c.action) << c.month;
        EXPECT_EQ(row["tint"], c.tint) << c.month;
    }
    // May is before joining, so the student has no row.
    EXPECT_EQ(table(4, 2025, "2025-08-10")["rows"].size(), 0u); // before joining
    const Json s = result("getTransportCollectState", {student, 6, 2025, "2025-08-10"});
    EXPECT_EQ(s["alreadyPaidText"], "₹150");
    EXPECT_EQ(s["remainingText"], "₹250");
    EXPECT_EQ(s["amount"], 250);
    // The raw payment used TR-0001, so the next number is TR-0002.
    EXPECT_EQ(s["receiptNo"], "TR-0002");
    ASSERT_EQ(s["unpaid"].size(), 3u); // June, July (partly paid) and August, oldest first
    EXPECT_EQ(s["unpaid"][0]["text"], "June 2025");
    EXPECT_EQ(s["unpaid"][0]["status"], "overdue");
    EXPECT_EQ(s["unpaid"][1]["text"], "July 2025");
    for (const auto& u : s["unpaid"]) // the dialog's own month is not chosen for the clerk either
        EXPECT_FALSE(u.value("ticked", false)) << u["text"];
    EXPECT_EQ(s["unpaid"][2]["status"], "due");
}

TEST_F(TransportTest, TheSummaryFiguresFollowTheirOwnRules) {
    const Json asha = addStudent("Asha", "4");
    const Json late = addStudent("Late", "5");
    assign(student, 400, 5, 2025);
    // Asha joins in July (month 6) and Late in September (month 8).
    assign(asha, 300, 6, 2025);
    assign(late, 500, 8, 2025); // starts after July
    pay(student, 6, 2025, 400);
    pay(asha, 6, 2025, 100); // partly paid: adds nothing to the month's figure
    pay(late, 8, 2025, 50);
    const Json s = table(6, 2025, "2025-08-10")["summary"];
    // Late's assignment starts after July, so only two students count for the month.
    EXPECT_EQ(s["students"], 2);
    // Only Ravi's full July payment counts; Asha's partial 100 does not.
    EXPECT_EQ(s["monthCollectedText"], "₹400");
    // Ravi: June 400 + August 400; Asha: July 200 + August 300 (this month counts too).
    EXPECT_EQ(s["overdueText"], "₹1,300");
    EXPECT_EQ(s["studentsWithDue"], 2);
    // Every transport payment counts here, Late's 50 included: 400 + 100 + 50.
    EXPECT_EQ(s["collectedAllText"], "₹550");
}

TEST_F(TransportTest, SeveralMonthsAreFilledOldestFirstUpToTheTypedAmount) {
    assign(student, 400, 5, 2025);
    struct Case {
        const char* name;
        int paidBefore; // already paid for July
        Json amount;
        std::vector<int> booked; // June, July, August
        std::string total;
    };
    // The amount fills months oldest first, each up to what it still owes, and stops once the
    // amount is spent; anything above the total owed is not booked. With 150 of July already paid,
    // 1,050 books June 400, July 250 and August 400, while 500 books June 400 and July 100.
    const Case cases[] = {
        {"equal", 0, 1200, {400, 400, 400}, "₹1,200"},
        {"below", 0, 100, {100}, "₹100"},
        {"below, two months", 0, 700, {400, 300}, "₹700"},
        {"above", 0, 5000, {400, 400, 400}, "₹1,200"},
        {"partly paid, equal", 150, 1050, {400, 250, 400}, "₹1,050"},
        {"partly paid, below", 150, 500, {400, 100}, "₹500"},
        {"partly paid, above", 150, 2000, {400, 250, 400}, "₹1,050"},
    };
    for (const auto& c : cases) {
        // Clearing the payments makes each case start from the same state.
        result("dbClear", {"transportPayments"});
        if (c.paidBefore)
            pay(student, 6, 2025, c.paidBefore, "TR-0001");
        const Json r =
            result("collectTransportFee", collect(c.amount, months({{7, 2025}, {5, 2025}, {6, 2025}})));
        std::vector<int> booked;
        for (const auto& m : r["months"])
            booked.push_back(m["amount"]);
        EXPECT_EQ(booked, c.booked) << c.name;
        EXPECT_EQ(r["totalText"], c.total) << c.name;
        // There is one stored payment id for each booked month.
        EXPECT_EQ(r["ids"].size(), c.booked.size()) << c.name;
        // The collection returns a single receipt number: TR-0001, or TR-0002 after the raw
        // payment.
        EXPECT_EQ(r["receiptNo"], c.paidBefore ? "TR-0002" : "TR-0001") << c.name;
        for (const auto& p : result("getTransportPaymentsByStudent", {student}))
            if (p["receiptNo"] == r["receiptNo"]) {
                EXPECT_EQ(p["mode"], "Online");
                EXPECT_EQ(p["remarks"], "ok");
                // Each booked payment takes its route from the student's assignment.
                EXPECT_EQ(p["routeId"], route);
            }
    }
}

TEST_F(TransportTest, ACollectionBooksOnceAndOnlyWhatIsLeft) {
    assign(student, 400, 5, 2025);
    pay(student, 6, 2025, 150);
    // A single month is cut to its remaining.
    Json r = result("collectTransportFee", collect(500, Json::array()));
    EXPECT_EQ(r["totalText"], "₹250");
    EXPECT_EQ(r["months"][0]["text"], "July 2025");
    // The same request again, and another for the same month: nothing left, nothing stored.
    for (const char* receiptNo : {"TR-0100", "TR-0101"})
        EXPECT_EQ(refusal("collectTransportFee", collect(500, Json::array(), receiptNo)),
                  "Nothing left to collect: this month is already paid");
    // June is still unpaid, so these refusals come from the amount itself: empty, zero, negative,
    // text or fractional rupees.
    for (const Json& amount : {Json(""), Json(0), Json(-5), Json("abc"), Json(99.5), Json("100.50")})
        EXPECT_EQ(refusal("collectTransportFee", collect(amount, months({{5, 2025}}), "TR-0102")),
                  "Valid amount daalo")
            << amount;
    // Only the raw 150 and the 250 collection were stored.
    EXPECT_EQ(result("getAllTransportPayments").size(), 2u);
}

TEST_F(TransportTest, RemovingAnAssignmentTakesItsStudentsPaymentsOnly) {
    const Json asha = addStudent("Asha", "4");
    const Json id = assign(student, 400, 5, 2025);
    assign(asha, 300, 5, 2025);
    pay(student, 5, 2025, 400);
    pay(student, 6, 2025, 400);
    pay(asha, 5, 2025, 300);
    // Removing Ravi's assignment deletes his two payments and keeps Asha's.
    EXPECT_EQ(result("removeStudentTransport", {id})["removed"], 2);
    const Json left = result("getAllTransportPayments");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["studentId"], asha);
    EXPECT_EQ(result("getAllStudentTransport").size(), 1u);
    // Assigned again, the student starts with no history.
    assign(student, 400, 5, 2025);
    // Assigned again, Ravi starts with no earlier payments.
    EXPECT_EQ(result("getTransportHistory", {student})["payments"].size(), 0u);
}

TEST_F(TransportTest, RoutesListTheirStudentsAndDetails) {
    // A name of only spaces is refused.
    EXPECT_EQ(refusal("saveRoute", {{{"name", "  "}}}), "Route name required");
    assign(student, 400, 5, 2025);
    const Json routes = result("getTransportRoutes");
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0]["name"], "Route 1");
    EXPECT_EQ(routes[0]["label"], "Route 1 · Kota → School");
    // The detail joins the from-to text and the distance in km.
    EXPECT_EQ(routes[0]["detail"], "📍 Kota → School · 📏 8.5 km");
    EXPECT_EQ(routes[0]["students"], 1);
    // A deleted route leaves its assignments, shown without a route.
    result("deleteTransportRoute", {route});
    // The assignment survives the route's deletion and is still found by part of the name,
    // whatever the case.
    const Json rows = result("getTransportStudents", {nullptr, "rav"})["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["routeName"], "—");
    EXPECT_EQ(rows[0]["feeText"], "₹400/mo");
    EXPECT_EQ(rows[0]["pickup"], "Main Chowk");
}

TEST_F(TransportTest, EditingAnAssignmentCannotMoveItToAnotherStudent) {
    const Json asha = addStudent("Asha", "4");
    const Json id = assign(student, 400, 5, 2025);
    pay(student, 5, 2025, 400);
    // A snapshot of the stored assignment, to prove that the refused edit changed nothing.
    const Json before = result("dbGet", {"studentTransport", id});
    Json moved = before;
    moved["studentId"] = asha;
    moved["fee"] = 500;
    // Changing the student refuses the whole edit, the new fee included.
    EXPECT_EQ(refusal("saveStudentTransport", {moved}),
              "The student of a transport assignment cannot be changed; remove the assignment and assign "
              "the other student");
    EXPECT_EQ(result("dbGet", {"studentTransport", id}), before);
    // Ravi's payment stays with him.
    EXPECT_EQ(result("getTransportHistory", {student})["payments"].size(), 1u);
    // The same student with a new fee is an ordinary edit; the other student may get one of his own.
    Json edited = before;
    edited["fee"] = 500;
    // The same student with a new fee is an ordinary edit, and it keeps the id.
    EXPECT_EQ(result("saveStudentTransport", {edited}), id);
    EXPECT_EQ(result("dbGet", {"studentTransport", id})["fee"], 500);
    // Asha gets a separate assignment of her own.
    EXPECT_NE(assign(asha, 300, 5, 2025), id);
}

TEST_F(TransportTest, MonthsOutsideTheAssignmentAreNotBooked) {
    assign(student, 400, 5, 2025); // joined June 2025
    struct Case {
        Json months; // ticked; empty: the dialog's own month below
        Json month, year;
        std::string today;
        bool booked;
    };
    const Json none = Json::array();
    // Ravi joined in June 2025. A month may be booked from the joining month up to twelve months
    // after today's month, so August 2026 on 10 August 2025 and December 2026 on 31 December 2025.
    // Months outside 0 to 11, months given as text and far years are refused.
    const Case cases[] = {
        {none, 4, 2025, "2025-08-10", false}, // May, before joining
        {none, 11, 2024, "2025-08-10", false},
        {none, 5, 2025, "2025-08-10", true}, // the joining month
        {none, 8, 2025, "2025-08-10", true}, // ahead of today
        {none, 7, 2026, "2025-08-10", true}, // twelve months after August 2025
        {none, 8, 2026, "2025-08-10", false},
        {none, 11, 2026, "2025-12-31", true}, // across the year's end
        {none, 0, 2027, "2025-12-31", false},
        {none, 0, 1900, "2025-08-10", false},
        {none, 0, 9999, "2025-08-10", false},
        {none, 0, -2025, "2025-08-10", false},
        {none, 12, 2025, "2025-08-10", false},
        {none, "6", 2025, "2025-08-10", false},
        {months({{6, 2025}, {8, 2026}}), 6, 2025, "2025-08-10", false}, // one ticked month too late
        {months({{4, 2025}, {6, 2025}}), 6, 2025, "2025-08-10", false},
        {Json::array({{{"month", 6}, {"year", 99999}}}), 6, 2025, "2025-08-10", false},
        {Json::array({"July"}), 6, 2025, "2025-08-10", false},
        {months({{6, 2025}, {7, 2026}}), 6, 2025, "2025-08-10", true},
    };
    for (const auto& c : cases) {
        result("dbClear", {"transportPayments"});
        // Replaces the dialog's month, the year and today in the built request.
        Json args = collect(400, c.months);
        args[0]["month"] = c.month;
        args[0]["year"] = c.year;
        args[1] = c.today;
        const std::string what =
            c.months.dump() + " " + c.month.dump() + "/" + c.year.dump() + " on " + c.today;
        // A ticked list with any month out of range is refused as a whole. In the last case the
        // 400 fills July 2025 entirely, so nothing reaches August 2026 and one payment is stored.
        if (c.booked)
            EXPECT_EQ(result("collectTransportFee", args)["total"], 400) << what;
        else
            EXPECT_EQ(refusal("collectTransportFee", args), "That month is not due for Ravi") << what;
        // A refusal stores nothing, and a booking stores exactly one payment.
        EXPECT_EQ(result("getAllTransportPayments").size(), c.booked ? 1u : 0u) << what;
    }
}

TEST_F(TransportTest, NamesakesAreFoundByTheirFathersNameWhichEachRowCarries) {
    for (const auto& [roll, father] : {std::pair{"31", "Suresh Kumar"}, std::pair{"32", "Mahesh Meena"}}) {
        const Json sid =
            result("saveStudent",
                   {{{"name", "Ramesh"}, {"fatherName", father}, {"classId", cls}, {"rollNo", roll}}});
        // Both Rameshes join in April 2025 (month 3), so they appear in July's collection table.
        assign(sid, 400, 3, 2025);
    }
    assign(student, 400, 3, 2025); // Ravi, no father's name on record
    const auto names = [](const Json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r["name"].get<std::string>() + " / " + r["fatherName"].get<std::string>());
        return out;
    };
    const auto collection = [&](const char* text) {
        return names(
            result("getTransportCollection", {6, 2025, nullptr, text, "all", "2025-08-10", 1})["rows"]);
    };
    const auto assigned = [&](const char* text) {
        return names(result("getTransportStudents", {nullptr, text})["rows"]);
    };
    // Both the collection table and the list of assigned students match the father's name without
    // regard to case.
    for (const auto& found : {collection("suresh"), assigned("suresh")})
        EXPECT_EQ(found, (std::vector<std::string>{"Ramesh / Suresh Kumar"}));
    for (const auto& found : {collection("MEENA"), assigned("MEENA")})
        EXPECT_EQ(found, (std::vector<std::string>{"Ramesh / Mahesh Meena"}));
    // An empty search lists all three students.
    EXPECT_EQ(collection("").size(), 3u);
    // Ravi's missing father's name comes back as empty text.
    EXPECT_EQ(assigned("rav"), (std::vector<std::string>{"Ravi / "}));
}
