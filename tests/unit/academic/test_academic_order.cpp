/*
 * Checks the pure ordering helpers on plain JSON arrays, with no store involved. Classes sort by
 * name as text; subjects sort by their class's name, then Main before other types, then name;
 * activities sort by numeric order with a default of 99. names() flattens a sorted list into its
 * names, so each test compares one vector of strings.
 */
#include "academic/academic_order.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// A record without a name yields "", so a nameless record still shows up in the comparison at its
// sorted place.
std::vector<std::string> names(const Json& list) {
    std::vector<std::string> out;
    for (const auto& r : list)
        out.push_back(r.value("name", ""));
    return out;
}

} // namespace

TEST(AcademicOrder, ClassesByNameAsText) {
    Json classes = {{{"id", 1}, {"name", "Class 2"}},
                    {{"id", 2}, {"name", "KG"}},
                    {{"id", 3}, {"name", "Class 10"}},
                    {{"id", 4}}};
    sortClasses(classes);
    // The nameless class sorts first as "", and "Class 10" precedes "Class 2" because the names
    // compare as text.
    EXPECT_EQ(names(classes), (std::vector<std::string>{"", "Class 10", "Class 2", "KG"}));
}

TEST(AcademicOrder, SubjectsByClassNameThenMainThenName) {
    const Json classes = {{{"id", 1}, {"name", "Class 2"}}, {{"id", 2}, {"name", "Class 10"}}};
    Json subjects = {
        {{"name", "Science"}, {"classId", 1}, {"type", "Main"}},
        {{"name", "Drawing"}, {"classId", 1}, {"type", "Optional"}},
        {{"name", "English"}, {"classId", 1}, {"type", "Main"}},
        {{"name", "Hindi"}, {"classId", 2}, {"type", "Main"}},
        {{"name", "Orphan"}, {"classId", 7}, {"type", "Main"}}, // its class was deleted
        {{"name", "Abacus"}, {"classId", 1}},                   // no type: kept with the Main ones
    };
    sortSubjects(subjects, classes);
    // Orphan's class 7 is not in classes and it sorts first, as an empty class name would. "Class
    // 10" (Hindi) then precedes "Class 2". Within Class 2, Abacus (no type), English and Science
    // come by name before the Optional Drawing.
    EXPECT_EQ(names(subjects),
              (std::vector<std::string>{"Orphan", "Hindi", "Abacus", "English", "Science", "Drawing"}));
}

TEST(AcademicOrder, ActivitiesByOrderWithNinetyNineForNone) {
    Json activities = {
        {{"name", "Yoga"}}, // none: 99
        {{"name", "Music"}, {"order", 2}},
        {{"name", "Art"}, {"order", 2}},
        {{"name", "Zumba"}, {"order", 0}}, // 0: 99
        {{"name", "Games"}, {"order", 100}},
        {{"name", "Dance"}, {"order", "1"}}, // kept as text by an older version
        {{"name", "Work"}, {"order", 99}},
    };
    sortOASubjects(activities);
    // "1" reads as 1. Art and Music tie at 2 and go by name. Missing and 0 both become 99 and tie
    // with Work, so Work, Yoga and Zumba go by name. Games at 100 comes last.
    EXPECT_EQ(names(activities),
              (std::vector<std::string>{"Dance", "Art", "Music", "Work", "Yoga", "Zumba", "Games"}));
}

TEST(AcademicOrder, SubjectCountsPerClass) {
    const Json subjects = {
        {{"classId", 1}}, {{"classId", 1}}, {{"classId", 3}}, {{"classId", "1"}}, {{"name", "x"}}};
    // Only numeric classIds are counted: the text "1" and the record without a classId are
    // skipped, so key "1" holds 2, not 3.
    EXPECT_EQ(subjectCountsByClass(subjects), (Json{{"1", 2}, {"3", 1}}));
    // An empty list gives an empty object, not null.
    EXPECT_EQ(subjectCountsByClass(Json::array()), Json::object());
}
