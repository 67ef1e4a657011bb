/*
 * Checks the commands that save a class's activity and working-day entries, called through
 * DoorTest. saveActivityEntries and saveWorkingDaysEntries check rows in order, write each
 * accepted row and stop at the first refused cell. They return the count saved and a stoppedAt
 * that names the message. getMarksEntryClass and getWorkingDaysByClass read back what was stored.
 * Table-driven cases clear the store first so earlier cases leave no records behind.
 */
#include "door_fixture.h"

#include "common/form_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorvint;

// A class of three students with a grade activity (Art) and a marks activity (Music, out of 50).
class ActivityEntryTest : public DoorTest {
  protected:
    // The students are "Student 1" to "Student 3", as the refusal messages name them, and their
    // ids are kept in order in ids.
    ActivityEntryTest() {
        cls = result("saveClass", Json::array({{{"name", "Class 5"}}}));
        for (int i = 1; i <= 3; ++i)
            ids.push_back(result("saveStudent", Json::array({{{"name", "Student " + std::to_string(i)},
                                                              {"classId", cls},
                                                              {"rollNo", std::to_string(i)}}})));
        // An activity key is "act_" followed by the JSON text of the id that saveOASubject
        // returns.
        art = "act_" +
              result("saveOASubject",
                     Json::array({{{"classId", cls}, {"name", "Art"}, {"type", "grade"}, {"order", 1}}}))
                  .dump();
        music =
            "act_" +
            result("saveOASubject",
                   Json::array(
                       {{{"classId", cls}, {"name", "Music"}, {"type", "marks"}, {"max", 50}, {"order", 2}}}))
                .dump();
    }
    // Builds one entry row: a student id and a map from activity key to cell value.
    Json row(int i, Json values) { return {{"studentId", ids[i]}, {"values", std::move(values)}}; }
    // Activity records are keyed by the JSON text of the student id, and each maps activity keys
    // to stored values.
    Json records() { return result("getMarksEntryClass", {cls})["activityRecords"]; }

    Json cls;
    std::vector<Json> ids;
    std::string art, music;
};

TEST_F(ActivityEntryTest, EntriesAreCheckedCellByCellAndStopTheSaveAtTheFirstRefusedOne) {
    struct Case {
        Json cell;
        bool marks; // Music, else Art
        std::string message;
    };
    // Music accepts values from 0 up to its maximum of 50, given as text, and Art accepts only the
    // listed grades. A refusal names the student, the kind of entry and the activity.
    const Case cases[] = {
        {"A+", false, ""},
        {"0", true, ""},
        {"50", true, ""},
        {"50.5", true, "Student 2's marks in Music exceeds maximum (50)!"},
        {"-2", true, "Student 2's marks in Music cannot be less than 0!"},
        {"1e", true, "Student 2's marks in Music cannot be read as a number!"},
        {"A++", false, "Student 2's grade in Art must be one of A+, A, B+, B, C, D, E!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.dump());
        // Clearing otherActivities lets each case start with no records.
        result("dbClear", {"otherActivities"});
        Json r =
            result("saveActivityEntries",
                   {cls, Json::array({row(0, {{art, "B"}, {music, "12"}}),
                                      row(1, {{c.marks ? music : art, c.cell}}), row(2, {{art, "C"}})})});
        Json stored = records();
        // Row 0 is written before row 1 is checked, so it exists whichever case runs.
        EXPECT_EQ(stored[ids[0].dump()][music], 12); // the row before is written either way
        if (c.message.empty()) {
            EXPECT_EQ(r["saved"], 3);
            // A marks cell given as text is stored as a number, so "50" becomes 50, while a grade
            // stays text.
            EXPECT_EQ(stored[ids[1].dump()][c.marks ? music : art],
                      c.marks ? Json::parse(c.cell.get<std::string>()) : c.cell);
        } else {
            EXPECT_EQ(r["saved"], 1);
            EXPECT_EQ(r["stoppedAt"]["message"], c.message);
            EXPECT_EQ(r["stoppedAt"]["key"], c.marks ? music : art);
            // Row 2, after the refused row, is never reached, so only row 0 has a record.
            EXPECT_EQ(stored.size(), 1u);
        }
    }
}

TEST_F(ActivityEntryTest, ARecordIsMadeOnlyForDataAndAnOmittedCellKeepsWhatItHolds) {
    // Row 0 has only empty cells and makes no record. Row 1 has a grade, so the saved count is 1.
    Json r = result("saveActivityEntries", {cls, Json::array({row(0, {{art, ""}, {music, ""}}),
                                                              row(1, {{art, "A"}, {music, nullptr}})})});
    EXPECT_EQ(r["saved"], 1);
    Json stored = records();
    EXPECT_FALSE(stored.contains(ids[0].dump()));
    // A cell sent as null is stored as null.
    EXPECT_EQ(stored[ids[1].dump()][music], nullptr);
    // Music is switched to grades after entry: a stored 30 cannot be shown in a grade list, so the page
    // leaves it out, and only the cell the user changed is written; clearing every cell writes nulls.
    result("dbPut", {"otherActivities", [&] {
                         // The record read earlier is given 30 in Music and written straight to
                         // the store with dbPut.
                         Json rec = stored[ids[1].dump()];
                         rec[music] = 30;
                         return rec;
                     }()});
    // Only the Art cell is sent, so Music keeps its 30.
    result("saveActivityEntries", {cls, Json::array({row(1, {{art, "B"}})})});
    EXPECT_EQ(records()[ids[1].dump()][music], 30);
    EXPECT_EQ(records()[ids[1].dump()][art], "B");
    // Empty text clears a cell to null, and the row still counts as saved.
    EXPECT_EQ(result("saveActivityEntries", {cls, Json::array({row(1, {{art, ""}, {music, ""}})})})["saved"],
              1);
    EXPECT_EQ(records()[ids[1].dump()][music], nullptr);
    // A key of an activity the class no longer has refuses the save before anything is written.
    EXPECT_NE(
        refusal("saveActivityEntries", {cls, Json::array({row(0, {{"act_999", "A"}})})}).find("have changed"),
        std::string::npos);
}

TEST_F(ActivityEntryTest, WorkingDaysWriteTheClassLevelRecordAndOnePerStudent) {
    // Every class-level field and every student field is empty.
    Json nothing = {{"totalWorkingDays", ""}, {"promotedTo", ""}, {"resultDate", ""}};
    Json rows = Json::array();
    for (int i = 0; i < 3; ++i)
        rows.push_back({{"studentId", ids[i]}, {"totalPresent", ""}, {"resultDate", ""}});
    // Even empty rows are written: one class-level record with a null studentId plus one per
    // student, four in all.
    Json r = result("saveWorkingDaysEntries", {cls, nothing, rows});
    EXPECT_EQ(r["saved"], 3);
    Json all = result("getWorkingDaysByClass", {cls});
    ASSERT_EQ(all.size(), 4u);
    for (const auto& w : all) {
        if (w["studentId"].is_null()) {
            EXPECT_EQ(w["totalWorkingDays"], nullptr);
            EXPECT_EQ(w["promotedTo"], nullptr);
        } else {
            EXPECT_EQ(w["totalPresent"], nullptr);
        }
        EXPECT_EQ(w["resultDate"], nullptr);
    }

    // A negative count stops at its student.
    Json level = {{"totalWorkingDays", "220"}, {"promotedTo", "  Class 6 "}, {"resultDate", "2026-03-31"}};
    // Row 0 is valid and row 1 is negative, so the saved count is 1. The class-level values are
    // still written, with promotedTo trimmed, and r carries the stored records.
    rows[0]["totalPresent"] = "210";
    rows[1]["totalPresent"] = "-3";
    r = result("saveWorkingDaysEntries", {cls, level, rows});
    EXPECT_EQ(r["saved"], 1);
    EXPECT_EQ(r["stoppedAt"]["message"], "Student 2's Total Present cannot be less than 0!");
    EXPECT_EQ(r["classLevel"]["promotedTo"], "Class 6");
    EXPECT_EQ(result("getWorkingDaysByClass", {cls}).size(), 4u); // the same records, updated
    EXPECT_EQ(r["records"][ids[0].dump()]["totalPresent"], 210);

    // A refused class-level field writes nothing at all.
    level["totalWorkingDays"] = "-1";
    rows[0]["totalPresent"] = "1";
    r = result("saveWorkingDaysEntries", {cls, level, rows});
    // A refused class-level value stops the save before any student row, and the values stored
    // earlier remain.
    EXPECT_EQ(r["saved"], 0);
    EXPECT_EQ(r["stoppedAt"]["message"], "Total Working Days cannot be less than 0!");
    EXPECT_EQ(r["classLevel"]["totalWorkingDays"], 220);
    EXPECT_EQ(r["records"][ids[0].dump()]["totalPresent"], 210);
    level["totalWorkingDays"] = "220";
    rows[1]["totalPresent"] = "";
    // 30 February is no calendar day, so the result date is refused.
    rows[1]["resultDate"] = "2026-02-30";
    EXPECT_EQ(result("saveWorkingDaysEntries", {cls, level, rows})["stoppedAt"]["message"],
              "Student 2's Result Date is not a date!");
}

TEST_F(ActivityEntryTest, DayCountsThatNoSchoolYearHasAreRefusedNamingTheirField) {
    struct Case {
        Json total, present; // Total Working Days, Student 1's Total Present
        std::string message; // empty: saved as whole numbers
    };
    // A day count must be a whole number from 0 to 366, given as a number or text. Values too
    // large or too fine for a double to hold exactly are refused, not rounded.
    const std::string totalRange = "Total Working Days must be a whole number of days from 0 to 366!";
    const std::string presentRange =
        "Student 1's Total Present must be a whole number of days from 0 to 366!";
    // A present count above the working days is refused. With no working days given, there is no
    // limit.
    const Case cases[] = {
        {"366", "366", ""},
        {"0", 0, ""},
        {"", "300", ""}, // no working days given: nothing to compare with
        {"220", "221", "Student 1's Total Present cannot be more than the Total Working Days (220)!"},
        {"1e308", "", totalRange},
        {"9223372036854775808", "", totalRange}, // 2^63
        {9007199254740993ULL, "", totalRange},   // 2^53 + 1
        {"367", "", totalRange},
        {"200.5", "", totalRange},
        {true, "", "Total Working Days cannot be read as a number!"},
        {Json::array({200}), "", "Total Working Days cannot be read as a number!"},
        {"220", "1e308", presentRange},
        {"", "9007199254740993", presentRange},
        {"", 18446744073709551615ULL, presentRange},
        {"220", "12.5", presentRange},
        {"220", false, "Student 1's Total Present cannot be read as a number!"},
        {"220", Json::object(), "Student 1's Total Present cannot be read as a number!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total.dump() + " / " + c.present.dump());
        result("dbClear", {"workingDays"});
        // Each case starts from 200 stored working days and 150 present, so a refusal can be seen
        // to leave them untouched.
        result("saveWorkingDaysEntries", {cls,
                                          {{"totalWorkingDays", "200"}},
                                          Json::array({{{"studentId", ids[0]}, {"totalPresent", 150}}})});
        Json r = result("saveWorkingDaysEntries",
                        {cls,
                         {{"totalWorkingDays", c.total}},
                         Json::array({{{"studentId", ids[0]}, {"totalPresent", c.present}}})});
        const Json stored = result("getMarksEntryClass", {cls})["workingDays"];
        const Json present = stored["students"][ids[0].dump()]["totalPresent"];
        if (c.message.empty()) {
            EXPECT_TRUE(r["stoppedAt"].is_null()) << r;
            // Accepted present counts are stored as whole numbers, and an empty one is stored as
            // null.
            EXPECT_EQ(present, c.present == "" ? Json(nullptr) : Json(std::stoi(trimmedText(c.present))));
            continue;
        }
        EXPECT_EQ(r["stoppedAt"]["message"], c.message);
        EXPECT_EQ(present, 150); // nothing of the refused row is written
        // A class-level refusal keeps the earlier 200. A student refusal puts that student's id in
        // stoppedAt.
        if (c.message.starts_with("Total"))
            EXPECT_EQ(stored["classLevel"]["totalWorkingDays"], 200);
        else
            EXPECT_EQ(r["stoppedAt"]["studentId"], ids[0]);
    }
}

TEST_F(ActivityEntryTest, AYesNoOrAListInACellIsRefusedNotTakenForAnEmptyOne) {
    // Art A and Music 40 are stored first, so each refused save can be seen to keep them.
    result("saveActivityEntries", {cls, Json::array({row(0, {{art, "A"}, {music, "40"}})})});
    // Yes/no values, lists and objects are each refused, not treated as an empty cell. For Art,
    // the message lists the allowed grades.
    for (const Json& cell : {Json(true), Json(false), Json::array({"A"}), Json::object()}) {
        SCOPED_TRACE(cell.dump());
        Json r = result("saveActivityEntries", {cls, Json::array({row(0, {{music, cell}})})});
        EXPECT_EQ(r["stoppedAt"]["message"], "Student 1's marks in Music cannot be read as a number!");
        r = result("saveActivityEntries", {cls, Json::array({row(0, {{art, cell}})})});
        EXPECT_EQ(r["stoppedAt"]["message"],
                  "Student 1's grade in Art must be one of A+, A, B+, B, C, D, E!");
        EXPECT_EQ(r["stoppedAt"]["key"], art);
        EXPECT_EQ(records()[ids[0].dump()][art], "A");
        EXPECT_EQ(records()[ids[0].dump()][music], 40);
    }
    // promotedTo must be text, so true is refused. A resultDate of true is refused as not a date.
    Json r = result("saveWorkingDaysEntries", {cls, {{"promotedTo", true}}, Json::array()});
    EXPECT_EQ(r["stoppedAt"]["message"], "Promoted To must be text!");
    r = result("saveWorkingDaysEntries",
               {cls, Json::object(), Json::array({{{"studentId", ids[0]}, {"resultDate", true}}})});
    EXPECT_EQ(r["stoppedAt"]["message"], "Student 1's Result Date is not a date!");
}
