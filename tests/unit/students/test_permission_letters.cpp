/*
 * Tests permission letters. It covers letterChoice validating exam options, scheduleEntries and
 * permissionLettersView turning timetable rows into printable lines, and the getLetterStudents and
 * getPermissionLetters commands choosing who gets a letter. The pure functions are fed hand-made
 * JSON. The door test saves two classes and students with out-of-order rolls, then reads the
 * roster and the document back through the command door.
 */
#include "door_fixture.h"
#include "students/permission_letters.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(PermissionLetters, OnlyAnExamOfItsTypeIsTaken) {
    // An exam name must match its type, FA names for fa and SA names for sa. SA3 is refused, as
    // are empty options and a schedule that is not an array.
    const std::pair<Json, bool> cases[] = {
        {{{"examType", "fa"}, {"examName", "FA2"}}, true},
        {{{"examType", "sa"}, {"examName", "SA1"}}, true},
        {{{"examType", "fa"}, {"examName", "SA1"}}, false},
        {{{"examType", "sa"}, {"examName", "FA3"}}, false},
        {{{"examType", "sa"}, {"examName", "SA3"}}, false},
        {{{"examType", ""}, {"examName", ""}}, false},
        {{{"examType", "fa"}, {"examName", "FA1"}, {"schedule", "rows"}}, false},
    };
    for (const auto& [options, taken] : cases) {
        if (taken)
            EXPECT_NO_THROW(letterChoice(options)) << options;
        else
            EXPECT_THROW(letterChoice(options), RefusedError) << options;
    }
}

TEST(PermissionLetters, RowsWithASubjectOrADateMakeTheTimetable) {
    const Json rows = Json::parse(R"([
        {"subj": " Hindi ", "date": "", "time": ""},
        {"subj": "", "date": "", "time": "10:00 AM"},
        {"subj": "", "date": "2026-02-12", "time": " 9 AM "},
        {"subj": "  ", "date": " "},
        {}
    ])");
    // Fields are trimmed and a row is kept only if it has a subject or a date. The time-only row,
    // the blank row and the empty object are all dropped.
    EXPECT_EQ(scheduleEntries(rows), Json::parse(R"([
        {"subj": "Hindi", "date": "", "time": ""},
        {"subj": "", "date": "2026-02-12", "time": "9 AM"}
    ])"));
    const Json view = permissionLettersView(
        nullptr, nullptr, Json::array({{{"name", "A"}}, {{"name", "B"}}}),
        letterChoice({{"examType", "fa"}, {"examName", "FA1"}, {"session", ""}, {"schedule", rows}}));
    // In the printed view an empty date becomes a blank to fill in and an empty subject or time
    // becomes a dash. A year-month-day date is written as day, month name and year.
    EXPECT_EQ(view["schedule"], Json::parse(R"([
        {"subj": "Hindi", "date": "________", "time": "—"},
        {"subj": "—", "date": "12 Feb 2026", "time": "9 AM"}
    ])"));
    // An empty session falls back to a preset in this view.
    EXPECT_EQ(view["session"], "2024-25");
    // Every letter except the last is followed by a page break, so two letters give true and then
    // false.
    EXPECT_EQ(view["letters"][0]["pageBreak"], true);
    EXPECT_EQ(view["letters"][1]["pageBreak"], false);
}

class PermissionLettersDoor : public DoorTest {};

TEST_F(PermissionLettersDoor, TickedStudentsOfTheClassInRollOrder) {
    const Json cls = result("saveClass", Json::array({{{"name", "Class 5"}}}));
    const Json other = result("saveClass", Json::array({{{"name", "Class 6"}}}));
    Json ids = Json::array();
    // Rolls "10" and "1" get section A. "2" and the empty roll, whose first char is the
    // terminating zero, get none.
    for (const char* roll : {"10", "2", "1", ""})
        ids.push_back(result("saveStudent", Json::array({{{"classId", cls},
                                                          {"rollNo", roll},
                                                          {"name", std::string("R") + roll},
                                                          {"section", roll[0] == '1' ? "A" : ""}}})));
    const Json stranger = result("saveStudent", Json::array({{{"classId", other}, {"name", "Stranger"}}}));

    const Json roster = result("getLetterStudents", Json::array({cls}));
    ASSERT_EQ(roster.size(), 4u);
    // The empty roll sorts first, then 1, 2 and 10 numerically. Each roster entry carries only id,
    // roll number, name and section.
    EXPECT_EQ(roster[0], Json({{"id", ids[3]}, {"rollNo", ""}, {"name", "R"}, {"section", ""}}));
    EXPECT_EQ(roster[1], Json({{"id", ids[2]}, {"rollNo", "1"}, {"name", "R1"}, {"section", "A"}}));
    EXPECT_EQ(roster[3]["rollNo"], "10");

    const Json options = {{"examType", "sa"},
                          {"examName", "SA1"},
                          {"schedule", Json::array({{{"time", "10:00 AM"}}, {{"subj", "Maths"}}})}};
    // Ticks the roll-10 and roll-2 students plus a student from another class, who must be left
    // out.
    const Json answer =
        result("getPermissionLetters", Json::array({cls, Json::array({ids[0], ids[1], stranger}), options}));
    EXPECT_EQ(answer["letters"], 2);
    // Of the two schedule rows only Maths counts, because the time-only row has neither subject
    // nor date.
    EXPECT_EQ(answer["entries"], 1);
    EXPECT_EQ(answer["fileName"], "Permission_Letters_SA1_Class 5.pdf") << "a printed document's one shape";
    const std::string html = answer["html"].get<std::string>();
    EXPECT_LT(html.find(">R2<"), html.find(">R10<"));
    EXPECT_EQ(html.find("Stranger"), std::string::npos);
    EXPECT_NE(html.find("SUMMATIVE ASSESSMENT — SA1 · PERMISSION LETTER"), std::string::npos);

    // An empty selection is not refused; it simply produces no letters.
    const Json none = result("getPermissionLetters", Json::array({cls, Json::array(), options}));
    EXPECT_EQ(none["letters"], 0);
    EXPECT_EQ(refusal("getPermissionLetters", Json::array({cls, Json::array(), {{"examType", "sa"}}})),
              "Choose the exam type and the exam name");
}
