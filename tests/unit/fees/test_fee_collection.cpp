/*
 * Checks the fee collection table that getFeeCollection builds for a given day: row order,
 * instalment pills, notes, tints and actions, the summary figures, the search, the show filter and
 * paging. The fixture seeds one class with a 10,000 annual structure, one class with no structure,
 * four students in the first class, one in the second, and some raw payments. Every test reads its
 * results back through commands, so each expectation follows from those seeds and the day passed
 * as the second argument.
 */
#include "door_fixture.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

class FeeCollectionTest : public DoorTest {
  protected:
    void SetUp() override {
        c10 = result("saveClass", {{{"name", "Class 10"}}});
        c2 = result("saveClass", {{{"name", "Class 2"}}});
        // An annual fee of 10,000 splits into four instalments of 2,500, the figure that every
        // pill and note below is built from.
        result("saveFeeStructure", {{{"classId", c2}, {"annualFee", 10000}}});
        // Class 10 has no structure.
        const std::pair<const char*, const char*> students[] = {
            {"Asha", "10"}, {"Bina", "2"}, {"Chetan", "3"}, {"Dev", "1"}};
        // Rolls 10, 2, 3 and 1 are saved out of order, so the table's natural roll order (1, 2, 3,
        // 10) is really exercised.
        for (const auto& [name, roll] : students)
            ids[name] = result("saveStudent", {{{"name", name}, {"rollNo", roll}, {"classId", c2}}});
        ids["Esha"] = result("saveStudent", {{{"name", "Esha"}, {"rollNo", "1"}, {"classId", c10}}});
        // Payments count whatever their date or year.
        pay("Bina", 5000, "2023-05-01");
        // Bina's two payments total 6,000, which covers instalments 1 and 2 and leaves 1,000 over;
        // her instalment 3 pill still shows later.
        pay("Bina", 1000, "2025-06-01");
        pay("Chetan", 10000, "2025-04-02");
        // Dev's 3,000 pays instalment 1 and 500 of instalment 2, the partly paid case checked in
        // the first test.
        pay("Dev", 3000, "");
        // Esha's 700 must stay out of the collected total, because her class has no structure.
        pay("Esha", 700, "2025-04-02");
    }
    // Writes straight to the store with dbAdd, so none of collectFee's checks run; this is how an
    // empty date and an old year get in.
    void pay(const char* name, int amount, const char* date) {
        result("dbAdd", {"feePayments", {{"studentId", ids[name]}, {"amount", amount}, {"date", date}}});
    }
    // Returns JSON null when no row has that name, which is why callers assert is_object before
    // reading any field.
    Json rowOf(const Json& table, const char* name) {
        for (const auto& r : table["rows"])
            if (r["name"] == name)
                return r;
        return nullptr;
    }
    // Flattens each pill to "kind text" so that all of a row's pills compare as one array.
    static Json pillTexts(const Json& row) {
        Json out = Json::array();
        for (const auto& p : row["pills"])
            out.push_back(p["kind"].get<std::string>() + " " + p["text"].get<std::string>());
        return out;
    }
    Json c10, c2;
    std::map<std::string, Json> ids;
};

} // namespace

TEST_F(FeeCollectionTest, RowsInRegisterOrderWithTheirPillsNotesAndActions) {
    // A null class filter takes all five students, judged on 10 August 2025.
    const Json table = result("getFeeCollection", {nullptr, "2025-08-10"});
    std::vector<std::string> order;
    for (const auto& r : table["rows"])
        order.push_back(r["name"]);
    // "Class 10" before "Class 2" (plain text order), then roll numbers in natural order.
    EXPECT_EQ(order, (std::vector<std::string>{"Esha", "Dev", "Bina", "Chetan", "Asha"}));

    struct Case {
        const char* name;
        Json pills;
        Json note; // [kind, text] or null
        const char* tint;
        const char* action;
        const char* paidText;
    };
    // Traced with 2,500 instalments: Asha owes instalment 1 (overdue) and instalment 2 (due).
    // Dev's 3,000 leaves 2,000 of instalment 2. Bina's 6,000 covers both open instalments, so she
    // gets no note and an empty tint. Chetan's 10,000 pays everything, so his action is history
    // instead of collect.
    const Case cases[] = {
        {"Asha",
         {"overdue ⚠ Due ₹2,500", "due ⏰ ₹2,500", "later ₹2,500", "later ₹2,500"},
         {"overdue", "⚠ Overdue: ₹2,500"},
         "overdue",
         "collect",
         "₹0"},
        // Instalment 2 partly paid: its pill shows the whole instalment, the note the unpaid part.
        {"Dev",
         {"paid ✓ Paid", "due ⏰ ₹2,500", "later ₹2,500", "later ₹2,500"},
         {"due", "⏰ Due: ₹2,000"},
         "due",
         "collect",
         "₹3,000"},
        {"Bina",
         {"paid ✓ Paid", "paid ✓ Paid", "later ₹2,500", "later ₹2,500"},
         nullptr,
         "",
         "collect",
         "₹6,000"},
        {"Chetan",
         {"paid ✓ Paid", "paid ✓ Paid", "paid ✓ Paid", "paid ✓ Paid"},
         nullptr,
         "paid",
         "history",
         "₹10,000"},
    };
    for (const auto& c : cases) {
        const Json row = rowOf(table, c.name);
        ASSERT_TRUE(row.is_object()) << c.name;
        EXPECT_EQ(pillTexts(row), c.pills) << c.name;
        // Reduces the note to [kind, text] so it compares with the case, and keeps null when the
        // row has no note.
        const Json note = row["note"].is_null() ? Json() : Json{row["note"]["kind"], row["note"]["text"]};
        EXPECT_EQ(note, c.note) << c.name;
        EXPECT_EQ(row["tint"], c.tint) << c.name;
        EXPECT_EQ(row["action"], c.action) << c.name;
        EXPECT_EQ(row["paidText"], c.paidText) << c.name;
        EXPECT_EQ(row["annualText"], "₹10,000") << c.name;
        EXPECT_EQ(row["className"], "Class 2") << c.name;
    }
    // Esha's class has no structure, so her row reports hasFee false and carries no pills at all.
    const Json esha = rowOf(table, "Esha");
    EXPECT_EQ(esha["hasFee"], false);
    EXPECT_FALSE(esha.contains("pills"));

    // A student whose class has no structure counts nowhere, not even her payment.
    const Json sum = table["summary"];
    // Four students at 10,000 each; Esha adds nothing.
    EXPECT_EQ(sum["totalFeeText"], "₹40,000");
    // 6,000 + 10,000 + 3,000; Esha's 700 is left out.
    EXPECT_EQ(sum["collectedText"], "₹19,000");
    EXPECT_EQ(sum["upcoming30Text"], "₹0");
    EXPECT_EQ(sum["dueNowText"], "₹7,000"); // Asha 5000 (overdue and due), Dev 2000
    // Asha and Dev are the only students with anything due now.
    EXPECT_EQ(sum["studentsWithDue"], 2);
}

TEST_F(FeeCollectionTest, WindowsOpeningWithinThirtyDaysAddWholeInstalments) {
    // 5 October: instalment 3's window opens on 1 November, 27 days ahead.
    const Json table = result("getFeeCollection", {c2, "2025-10-05"});
    // The c2 filter drops Esha, which leaves four rows.
    EXPECT_EQ(table["rows"].size(), 4u);
    // Dev's third pill turns to soon because its window opens within 30 days.
    EXPECT_EQ(pillTexts(rowOf(table, "Dev"))[2], "soon 📅 ₹2,500");
    // Asha, Bina (6000 paid: instalment 3 untouched) and Dev: three whole instalments.
    EXPECT_EQ(table["summary"]["upcoming30Text"], "₹7,500");
    // On 30 September the same window is 32 days away, just past the 30, so nothing counts as
    // upcoming.
    EXPECT_EQ(result("getFeeCollection", {c2, "2025-09-30"})["summary"]["upcoming30Text"], "₹0");
}

TEST_F(FeeCollectionTest, ALoweredStructureLeavesEarlierPaymentsCoveringAll) {
    // Re-saving the structure lowers the annual fee to 5,000, which is below the 6,000 Bina has
    // already paid.
    result("saveFeeStructure", {{{"classId", c2}, {"annualFee", 5000}}});
    const Json bina = rowOf(result("getFeeCollection", {c2, "2026-03-10"}), "Bina");
    EXPECT_EQ(bina["tint"], "paid");
    EXPECT_EQ(bina["action"], "history");
    EXPECT_EQ(bina["fullyPaid"], true);
}

TEST_F(FeeCollectionTest, RefusesADayThatIsNotADate) {
    // Only the year-month-day form is accepted for today; a day-first form with slashes is
    // refused.
    EXPECT_EQ(refusal("getFeeCollection", {nullptr, "10/08/2025"}),
              "getFeeCollection: today must be a date written year-month-day");
}

TEST_F(FeeCollectionTest, SearchShowAndPages) {
    // found counts the students that match the search before show is applied, total counts the
    // rows left after show, and students counts what the class filter alone admits.
    struct Case {
        const char* search;
        const char* show;
        std::vector<std::string> names;
        long long found;
    };
    // 10 August: Asha owes instalment 1 (overdue), Dev only the part of instalment 2 in its window.
    const Case cases[] = {
        {"", "due", {"Esha", "Asha"}, 5},         // a class without a structure always stays
        {"", "paid", {"Esha", "Chetan"}, 5},      //
        {"BIN", "all", {"Bina"}, 1},              // names without regard to case
        {"1", "all", {"Esha", "Dev", "Asha"}, 3}, // roll numbers containing the text
        {"dev", "due", {}, 1},                    // found, but not overdue: "No matching students"
        {"zz", "all", {}, 0},                     // "No students found"
    };
    for (const auto& c : cases) {
        // The arguments are class filter, today, search text, show and page number.
        const Json t = result("getFeeCollection", {nullptr, "2025-08-10", c.search, c.show, 1});
        std::vector<std::string> names;
        for (const auto& r : t["rows"])
            names.push_back(r["name"]);
        EXPECT_EQ(names, c.names) << c.search << " / " << c.show;
        EXPECT_EQ(t["found"], c.found) << c.search << " / " << c.show;
        EXPECT_EQ(t["total"], c.names.size()) << c.search << " / " << c.show;
        EXPECT_EQ(t["students"], 5) << "the class filter alone";
    }
    EXPECT_EQ(refusal("getFeeCollection", {nullptr, "2025-08-10", "", "some"}),
              "show must be \"all\", \"due\" or \"paid\"");

    // 21 students give two pages; a page past the end shows the last.
    for (int i = 0; i < 16; ++i)
        result(
            "saveStudent",
            {{{"name", "Extra " + std::to_string(i)}, {"rollNo", std::to_string(20 + i)}, {"classId", c2}}});
    // The 16 extra students bring class 2 to 20 students and the whole table to 21. Pages hold 20
    // rows, so page 9 clamps to the last page and page 0 to the first.
    const struct { long long asked, page, rows; } pages[] = {{1, 1, 20}, {2, 2, 1}, {9, 2, 1}, {0, 1, 20}};
    for (const auto& p : pages) {
        const Json t = result("getFeeCollection", {nullptr, "2025-08-10", "", "all", p.asked});
        EXPECT_EQ(t["pages"], 2);
        EXPECT_EQ(t["total"], 21);
        EXPECT_EQ(t["page"], p.page) << p.asked;
        EXPECT_EQ(t["rows"].size(), static_cast<size_t>(p.rows)) << p.asked;
    }
    // Filtered to class 2, the 20 students fit exactly on one page.
    EXPECT_EQ(result("getFeeCollection", {c2, "2025-08-10", "", "all", 1})["pages"], 1); // 20 students
}

TEST_F(FeeCollectionTest, NamesakesAreFoundByTheirFathersNameWhichEachRowCarries) {
    for (const auto& [roll, father] : {std::pair{"31", "Suresh Kumar"}, std::pair{"32", "Mahesh Meena"},
                                       std::pair{"33", "Dinesh Suresh Gupta"}})
        result("saveStudent",
               {{{"name", "Ramesh"}, {"fatherName", father}, {"rollNo", roll}, {"classId", c2}}});
    // Each found row is rendered as name / father's name so that the namesakes can be told apart.
    const auto search = [&](const char* text) {
        std::vector<std::string> found;
        const Json table = result("getFeeCollection", {nullptr, "2025-08-10", text, "all", 1});
        for (const auto& r : table["rows"])
            found.push_back(r["name"].get<std::string>() + " / " + r["fatherName"].get<std::string>());
        return found;
    };
    // The search ignores case and matches anywhere in the father's name, so Dinesh Suresh Gupta is
    // found too; the results keep roll order, 31 before 33.
    EXPECT_EQ(search("suresh"),
              (std::vector<std::string>{"Ramesh / Suresh Kumar", "Ramesh / Dinesh Suresh Gupta"}));
    EXPECT_EQ(search("MEENA"), (std::vector<std::string>{"Ramesh / Mahesh Meena"}));
    // Searching the shared first name finds all three namesakes.
    EXPECT_EQ(search("ramesh").size(), 3u);
    EXPECT_EQ(search("asha"), (std::vector<std::string>{"Asha / "})); // no father's name: empty text
}
