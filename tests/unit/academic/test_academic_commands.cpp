/*
 * Tests the academic commands as called through the door fixture: a refused form comes back with
 * its message, and an argument that is not a form gives status 400. The list test builds classes,
 * subjects and activities through the save commands. It then reads each list back sorted, checks
 * the subject counts per class, and checks that a cascade delete shrinks the subject list.
 */
#include "door_fixture.h"

#include <gtest/gtest.h>

using namespace sorvint;

class AcademicCommandsTest : public DoorTest {};

TEST_F(AcademicCommandsTest, RefusalsCarryTheMessageAsItStands) {
    EXPECT_EQ(refusal("saveSubjectForm", {{{"classId", ""}, {"name", "Maths"}}}), "Please select a class");
    EXPECT_EQ(call("saveClassForm", {"not a form"}).status, 400);
}

TEST_F(AcademicCommandsTest, ListsComeBackInTheirOrder) {
    for (const char* name : {"Class 2", "KG", "Class 10"})
        result("saveClassForm", {{{"name", name}}});
    const Json classes = result("getAllClassesSorted");
    ASSERT_EQ(classes.size(), 3u);
    // Class names compare as text, so "Class 10" precedes "Class 2" because '1' sorts before '2',
    // and "KG" comes last.
    EXPECT_EQ(classes[0]["name"], "Class 10");
    EXPECT_EQ(classes[2]["name"], "KG");

    const auto kg = classes[2]["id"];
    result("saveSubjectForm", {{{"classId", kg}, {"name", "Rhymes"}, {"type", "Optional"}}});
    result("saveSubjectForm", {{{"classId", kg}, {"name", "Numbers"}, {"type", "Main"}}});
    result("saveSubjectForm", {{{"classId", classes[0]["id"]}, {"name", "Physics"}, {"type", "Main"}}});
    const Json subjects = result("getAllSubjectsSorted");
    ASSERT_EQ(subjects.size(), 3u);
    EXPECT_EQ(subjects[0]["name"], "Physics");
    EXPECT_EQ(subjects[1]["name"], "Numbers");
    // The counts object is keyed by each class id's JSON text (kg.dump()), so KG maps to its two
    // subjects and Class 10 to one.
    EXPECT_EQ(result("getSubjectCountsByClass"), (Json{{kg.dump(), 2}, {classes[0]["id"].dump(), 1}}));

    result("saveOASubjectForm", {{{"classId", kg}, {"name", "Play"}}});
    result("saveOASubjectForm", {{{"classId", kg}, {"name", "Story"}, {"order", "1"}}});
    const Json activities = result("getAllOASubjectsSorted");
    EXPECT_EQ(activities[0]["name"], "Story");
    // Play was saved without an order, so it reads back as 99 and sorts after Story, whose text
    // "1" was stored as 1.
    EXPECT_EQ(activities[1]["order"], 99);

    result("deleteSubjectCascade", {subjects[1]["id"]});
    EXPECT_EQ(result("getAllSubjects").size(), 2u);
}
