/*
 * Exercises the marks-entry calls through the DoorTest helpers, with `result` for an answer,
 * `refusal` for the text of a refused call and `call` for a raw status. MarksEntryTest's `seed`
 * saves a class, one subject and its students the way the pages do. It then keeps their ids in
 * `cls`, `subject` and `ids`, which `row`, `save`, `marks` and `markOf` all read. So `seed` must
 * run before any of those helpers. The tests check the class answer the page draws, how a save
 * writes rows or stops at the first refused row, section clears, duplicate records and concurrent
 * edits. The EntryFigures tests check the exact-number helpers against a case file that the
 * browser tests share.
 */
#include "door_fixture.h"
#include "exams/entry_figures.h"
#include "exams/entry_roster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace sorvint;

// A class with sections A and B, one subject with FA1 out of 10, and students numbered 1..n (odd
// ones in A), saved through the door as the other pages save them.
class MarksEntryTest : public DoorTest {
  protected:
    // Student i is saved with roll number i and lands in section A when i is odd, so seed(4) puts
    // students 1 and 3 in A and 2 and 4 in B. Their ids are appended to `ids`, so `ids[0]` is
    // student 1.
    void seed(int students) {
        cls = result("saveClass", Json::array({{{"name", "Class 5"}, {"sections", "A, B"}}}));
        subject = result("saveSubject", Json::array({{{"classId", cls},
                                                      {"name", "Maths"},
                                                      {"type", "Main"},
                                                      {"mm_fa1", 10},
                                                      {"mm_fa2", 10},
                                                      {"mm_sa1", 70}}}));
        for (int i = 1; i <= students; ++i)
            ids.push_back(result("saveStudent", Json::array({{{"name", "Student " + std::to_string(i)},
                                                              {"classId", cls},
                                                              {"rollNo", std::to_string(i)},
                                                              {"section", i % 2 ? "A" : "B"}}})));
    }
    // `i` is the zero-based index into `ids`, so row(1, "6") is the row for Student 2.
    Json row(int i, Json mark, bool absent = false) {
        return {{"studentId", ids[i]}, {"mark", mark}, {"absent", absent}};
    }
    Json save(const std::string& exam, const Json& rows) {
        // The class, subject, examination key and rows are passed as positional arguments, in that
        // order.
        return result("saveExamMarks", {cls, subject, exam, rows});
    }
    Json marks() { return result("getSubjectMarks", {cls, subject})["marks"]; }
    // The marks answer is an object keyed by the student id's JSON text, so an id of 3 is looked
    // up as "3". A student without a record reads as null.
    Json markOf(int i) { return marks()[ids[i].dump()]; }

    // These hold the ids that `seed` gets back from the saves. `ids` is only ever appended to, so
    // a test that seeds more than once must clear it first.
    Json cls, subject;
    std::vector<Json> ids;
};

// The class is seeded with no students, so the only students are the four added below, whose rolls
// are deliberately given out of order.
TEST_F(MarksEntryTest, ClassAnswerHasEverythingThePageDrawsInItsOrder) {
    seed(0);
    result("saveSubject", Json::array({{{"classId", cls}, {"name", "Art"}, {"type", "Optional"}}}));
    result("saveSubject", Json::array({{{"classId", cls}, {"name", "English"}, {"type", "Main"}}}));
    // The empty roll and the markup in the names test the ordering and show that text is returned
    // unescaped.
    for (const char* roll : {"10", "2", "", "1"})
        result("saveStudent",
               Json::array(
                   {{{"name", std::string("<b>R") + roll + "</b>"}, {"classId", cls}, {"rollNo", roll}}}));
    // Yoga and Art carry an explicit order, and Music carries none, so the expected order Art,
    // Yoga, Music shows that ordered activities come first.
    result("saveOASubject",
           Json::array({{{"classId", cls}, {"name", "Yoga"}, {"type", "grade"}, {"order", 2}}}));
    result("saveOASubject",
           Json::array({{{"classId", cls}, {"name", "Music"}, {"type", "marks"}, {"max", 50}}}));
    result("saveOASubject",
           Json::array({{{"classId", cls}, {"name", "Art"}, {"type", "grade"}, {"order", 1}}}));
    // Two class-level saves with no student are made, and only the later value, 220, is expected
    // back.
    result("saveWorkingDay",
           Json::array({{{"classId", cls}, {"studentId", nullptr}, {"totalWorkingDays", 200}}}));
    result("saveWorkingDay",
           Json::array({{{"classId", cls}, {"studentId", nullptr}, {"totalWorkingDays", 220}}}));

    Json c = result("getMarksEntryClass", {cls});
    EXPECT_EQ(c["sections"], Json::array({"A", "B"}));
    std::vector<std::string> subjects, rolls, activities;
    for (const auto& s : c["subjects"])
        subjects.push_back(s["name"]);
    for (const auto& s : c["students"])
        rolls.push_back(s["rollNo"]);
    for (const auto& a : c["activities"])
        activities.push_back(a["name"]);
    // Main subjects come by name before the Optional one, so Art is last even though it sorts
    // first by name.
    EXPECT_EQ(subjects, (std::vector<std::string>{"English", "Maths", "Art"}));
    // Rolls sort as numbers with the empty roll first, so "10" follows "2" rather than "1".
    EXPECT_EQ(rolls, (std::vector<std::string>{"", "1", "2", "10"}));
    EXPECT_EQ(c["students"][0]["name"], "<b>R</b>"); // text as stored, for the page to show as text
    EXPECT_EQ(activities, (std::vector<std::string>{"Art", "Yoga", "Music"}));
    // A maximum saved as the number 50 comes back as the text "50", like the subject maxima
    // checked below.
    EXPECT_EQ(c["activities"][2]["max"], "50");
    EXPECT_EQ(c["grades"], Json::array({"A+", "A", "B+", "B", "C", "D", "E"}));
    EXPECT_EQ(c["subjects"][1]["maxima"]["fa1"], "10");
    EXPECT_EQ(c["workingDays"]["classLevel"]["totalWorkingDays"], 220);
    // An id that names no class is refused rather than answered with empty lists.
    EXPECT_NE(refusal("getMarksEntryClass", {999}).find("no longer exists"), std::string::npos);
}

// Each case reseeds and writes one FA1 examination in row order. The `saved` count and the student
// in `stoppedAt` show where the writing stopped.
TEST_F(MarksEntryTest, SavingAnExaminationWritesEveryRowOrStopsAtTheFirstRefusedOne) {
    struct Case {
        const char* what;
        std::vector<std::pair<Json, bool>> cells; // mark, absent; row i is student i
        int saved;
        std::string message; // empty: nothing refused
    };
    // The refused row is always the one right after the saved ones. For example, "10.5" over a
    // maximum of 10 stops at Student 2, after one row is written. "1e" is refused before anything
    // is written. An absentee's mark of 99 is never checked against the maximum.
    const Case cases[] = {
        {"marks at the maximum, fractions and an absentee",
         {{"10", false}, {"7.5", false}, {"9", true}, {8, false}},
         4,
         ""},
        {"over the maximum",
         {{"7", false}, {"10.5", false}, {"3", false}},
         1,
         "Student 2's marks exceeds maximum marks (10)!"},
        {"a negative mark", {{"4", false}, {"-1", false}}, 1, "Student 2's marks cannot be less than 0!"},
        {"text that is no number",
         {{"1e", false}, {"5", false}},
         0,
         "Student 1's marks cannot be read as a number!"},
        {"an over-maximum mark of an absentee is not read", {{"99", true}}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `seed` appends to `ids`, so clearing it here keeps `ids[i]` pointing at student i+1 of
        // this case's new class.
        ids.clear();
        result("dbClear", {"marks"});
        seed(static_cast<int>(c.cells.size()));
        Json rows = Json::array();
        for (size_t i = 0; i < c.cells.size(); ++i)
            rows.push_back(row(static_cast<int>(i), c.cells[i].first, c.cells[i].second));
        Json r = save("fa1", rows);
        EXPECT_EQ(r["saved"], c.saved);
        if (c.message.empty()) {
            EXPECT_TRUE(r["stoppedAt"].is_null()) << r;
        } else {
            EXPECT_EQ(r["stoppedAt"]["message"], c.message);
            // Because rows are written in order, the student named in the refusal is the one at
            // index `saved`.
            EXPECT_EQ(r["stoppedAt"]["studentId"], ids[c.saved]);
        }
        EXPECT_EQ(marks().size(), static_cast<size_t>(c.saved));
        for (int i = 0; i < c.saved; ++i) {
            Json m = markOf(i);
            const auto& [mark, absent] = c.cells[i];
            EXPECT_EQ(m["fa1_ab"], absent);
            // An absentee's mark is stored as null. A mark sent as text is stored as the number it
            // reads as, so "7.5" becomes 7.5, and a mark sent as a number is stored unchanged.
            EXPECT_EQ(m["fa1"], absent             ? Json(nullptr)
                                : mark.is_string() ? Json::parse(mark.get<std::string>())
                                                   : mark);
        }
    }
}

// A boolean, array or object in a mark cell is refused before anything is written, so the 7 stored
// first remains.
TEST_F(MarksEntryTest, AYesNoOrAListInAMarkCellIsRefusedNotTakenForAnEmptyOne) {
    seed(1);
    save("fa1", Json::array({row(0, "7")}));
    for (const Json& cell : {Json(true), Json(false), Json::array({8}), Json::object()}) {
        SCOPED_TRACE(cell.dump());
        Json r = save("fa1", Json::array({row(0, cell)}));
        EXPECT_EQ(r["saved"], 0);
        EXPECT_EQ(r["stoppedAt"]["message"], "Student 1's marks cannot be read as a number!");
        EXPECT_EQ(markOf(0)["fa1"], 7);
    }
}

TEST_F(MarksEntryTest, ThirtyStudentsWithFiveEmptyFieldsWriteThirtyRecords) {
    seed(30);
    Json rows = Json::array();
    for (int i = 0; i < 30; ++i)
        rows.push_back(i % 6 == 5 ? row(i, "") : row(i, std::to_string(i % 10)));
    EXPECT_EQ(save("fa1", rows)["saved"], 30);
    Json all = result("getMarksByClass", {cls});
    ASSERT_EQ(all.size(), 30u);
    int empty = 0;
    for (const auto& m : all) {
        EXPECT_EQ(m["fa1_ab"], false);
        EXPECT_EQ(m["subjectId"], subject);
        EXPECT_FALSE(m.contains("fa2")); // another examination is not written before it is saved
        empty += m["fa1"].is_null();
    }
    EXPECT_EQ(empty, 5);
}

// Students 1 to 4 get FA1 marks of 5 to 8, and students 1 and 3 get FA2 marks. A clear then names
// only section A.
TEST_F(MarksEntryTest, TheSectionOnViewIsSavedAndClearedAlone) {
    seed(4);
    save("fa1", Json::array({row(0, 5), row(1, 6), row(2, 7), row(3, 8)}));
    save("fa2", Json::array({row(0, 1), row(2, 2)}));
    // Students 1 and 3 are overwritten with 9 so that the clear has values to remove.
    save("fa1", Json::array({row(0, 9), row(2, 9)})); // section A: students 1 and 3
    Json r = result("clearExamMarks", {cls, subject, "fa1", Json::array({ids[0], ids[2]})});
    EXPECT_EQ(r["cleared"], 2);
    EXPECT_EQ(markOf(0)["fa1"], nullptr);
    EXPECT_EQ(markOf(0)["fa2"], 1); // another examination stays
    EXPECT_EQ(markOf(1)["fa1"], 6);
    EXPECT_EQ(markOf(3)["fa1"], 8);
    // A student of the section without a record gets none from a clear.
    result("dbDelete", {"marks", markOf(2)["id"]});
    EXPECT_EQ(result("clearExamMarks", {cls, subject, "fa1", Json::array({ids[2]})})["cleared"], 0);
    EXPECT_TRUE(markOf(2).is_null());
}

// Two records are stored for the same student and subject. The one with id 40 is added first, and
// the one with id 12 is added later.
TEST_F(MarksEntryTest, TheHighestIdWinsForReadingAndForSaving) {
    seed(1);
    result(
        "dbPut",
        {"marks", {{"id", 40}, {"studentId", ids[0]}, {"subjectId", subject}, {"classId", cls}, {"fa1", 3}}});
    result(
        "dbPut",
        {"marks", {{"id", 12}, {"studentId", ids[0]}, {"subjectId", subject}, {"classId", cls}, {"fa1", 9}}});
    // The record with the higher id, 40, is the one read, whatever the order of insertion.
    EXPECT_EQ(markOf(0)["id"], 40);
    save("fa2", Json::array({row(0, 4)}));
    // The FA2 save lands on record 40, and record 12 gains no FA2 field.
    EXPECT_EQ(result("dbGet", {"marks", 40})["fa2"], 4);
    EXPECT_FALSE(result("dbGet", {"marks", 12}).contains("fa2"));
}

TEST_F(MarksEntryTest, ASaveChangesOnlyItsExaminationOnTheRecordAsStoredNow) {
    seed(2);
    save("fa1", Json::array({row(0, 5), row(1, 6)}));
    // This copy stands for the page's stale view, made before the other window's edits below.
    Json pageCopy = marks(); // what the page loaded
    // Meanwhile: another window saves FA2, and the second student is promoted (their marks go).
    Json changed = pageCopy[ids[0].dump()];
    changed["fa2"] = 8;
    changed["fa2_ab"] = false;
    result("saveMark", {changed});
    result("saveStudent", {{{"id", ids[1]}, {"name", "Student 2"}, {"classId", 99}, {"rollNo", "2"}}});
    result("dbDelete", {"marks", pageCopy[ids[1].dump()]["id"]});

    // The save merges FA1 into each record as it is stored now, so the FA2 value of 8 saved
    // meanwhile survives. The student moved to class 99 is listed under `notInClass`, and no
    // record is recreated for them.
    Json r = save("fa1", Json::array({row(0, 7), row(1, 9)}));
    EXPECT_EQ(r["saved"], 1);
    EXPECT_EQ(r["notInClass"], Json::array({ids[1]}));
    EXPECT_EQ(markOf(0)["fa1"], 7);
    EXPECT_EQ(markOf(0)["fa2"], 8);
    EXPECT_EQ(result("getMarksByStudent", {ids[1]}).size(), 0u); // not brought back
    // A subject deleted meanwhile refuses the save and writes nothing.
    result("deleteSubjectCascade", {subject});
    EXPECT_NE(
        refusal("saveExamMarks", {cls, subject, "fa1", Json::array({row(0, 1)})}).find("no longer exists"),
        std::string::npos);
    EXPECT_EQ(result("getMarksByClass", {cls}).size(), 0u);
}

TEST_F(MarksEntryTest, AStoredValueTheCellCannotShowIsKeptUntilChanged) {
    seed(2);
    // "AB" is stored as text in a number field, which the grid cannot show as a mark.
    for (int i = 0; i < 2; ++i)
        result("saveMark", {{{"studentId", ids[i]},
                             {"subjectId", subject},
                             {"classId", cls},
                             {"fa1", "AB"},
                             {"fa1_ab", false}}});
    // An empty cell flagged `keep` counts as saved but leaves the stored "AB" untouched. The
    // second row shows that a normal cell replaces the stored value.
    Json kept = row(0, "");
    kept["keep"] = true;
    EXPECT_EQ(save("fa1", Json::array({kept, row(1, "6")}))["saved"], 2);
    EXPECT_EQ(markOf(0)["fa1"], "AB");
    EXPECT_EQ(markOf(1)["fa1"], 6);
}

TEST_F(MarksEntryTest, RefusesWhatNoPageSends) {
    seed(1);
    // The checks cover an unknown examination key, a row without `studentId`, and `rows` given as
    // a string instead of an array. The last gets a 400 status rather than a refusal message.
    EXPECT_NE(refusal("saveExamMarks", {cls, subject, "fa9", Json::array()}).find("Unknown examination"),
              std::string::npos);
    EXPECT_EQ(refusal("saveExamMarks", {cls, subject, "fa1", Json::array({{{"mark", 1}}})}),
              "Every row must name its student");
    EXPECT_EQ(call("saveExamMarks", {cls, subject, "fa1", "rows"}).status, 400);
}

namespace {

// The cases the marks grid's live figures are checked against too (tests/e2e/marks-entry.spec.js).
Json figureCases(const char* table) {
    // The path is built from SORVINT_SOURCE_DIR, so the tests read the case file from the source
    // tree rather than the build directory.
    std::ifstream in(std::string(SORVINT_SOURCE_DIR) + "/tests/cases/entry_figures.json");
    const Json cases = Json::parse(in)[table];
    // Requiring more than ten cases means an emptied or misspelled table fails the test instead of
    // passing with no checks.
    EXPECT_GT(cases.size(), 10u) << table;
    return cases;
}

} // namespace

TEST(EntryFigures, TypedTextIsReadAsTheSameExactNumberAsThePageReadsIt) {
    for (const auto& c : figureCases("numbers")) {
        // `decimalOfText` gives an empty result for text it cannot read, and that empty result is
        // compared with null in the case file.
        const auto d = decimalOfText(c["text"].get<std::string>());
        EXPECT_EQ(d ? Json(d->text()) : Json(nullptr), c["out"]) << c.dump();
    }
}

TEST(EntryFigures, TheSaveRefusesExactlyTheMarksThePageOutlinesAsOverTheMaximum) {
    for (const auto& c : figureCases("overMaximum")) {
        // The check gets its maximum from the case's text, and "over" is used as its over-maximum
        // message. Comparing the caught message with "over" therefore separates that refusal from
        // any other.
        const NumberCheck check{1, "fa1", "Asha's marks", decimalOfText(c["max"].get<std::string>()), "over"};
        std::string refusal;
        try {
            // Absent is passed as false so that the mark is actually read and checked.
            readNumberCell(c["mark"], false, check);
        } catch (const RowRefused& r) {
            refusal = r.message;
        }
        EXPECT_EQ(refusal == "over", c["out"].get<bool>()) << c.dump() << " " << refusal;
    }
}

TEST(EntryFigures, ClassAverageOfTypedMarks) {
    for (const auto& c : figureCases("classAverage"))
        EXPECT_EQ(classAverageText(c["marks"].get<std::vector<std::string>>()), c["out"].get<std::string>())
            << c.dump();
}

// The results page draws its list of terms from this answer: each one offered is one the results
// accept, in the order of the year, and SA2 alone is no term of its own.
TEST_F(MarksEntryTest, TheResultTermsOfferedAreTheOnesTheResultsAccept) {
    // One student is seeded, so every term the results accept should list exactly one student.
    seed(1);
    const Json terms = result("getResultTerms");
    std::vector<std::string> values, labels;
    for (const auto& t : terms) {
        values.push_back(t["value"]);
        labels.push_back(t["label"]);
        EXPECT_EQ(result("getClassResults", {cls, t["value"]})["students"].size(), 1u) << t.dump();
    }
    EXPECT_EQ(values, (std::vector<std::string>{"fa1", "fa2", "sa1", "fa3", "annual"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"FA1", "FA2", "SA1 (Term 1)", "FA3", "Annual (Final)"}));
    // "sa2" is not among the offered terms, and asking the results for it is refused.
    EXPECT_FALSE(refusal("getClassResults", {cls, "sa2"}).empty());
}
