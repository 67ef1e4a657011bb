#include "api/dispatcher.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

class AcademicCommandsTest : public ::testing::Test {
  protected:
    TempDir dir;
    Engine engine{dir.str()};
    Dispatcher door{engine};
    void SetUp() override { registerAllCommands(door); }

    Dispatcher::Answer call(const char* command, Json args) {
        return door.invokeWire(Json{{"command", command}, {"args", std::move(args)}}.dump());
    }
    Json result(const char* command, Json args = Json::array()) {
        auto a = call(command, std::move(args));
        EXPECT_EQ(a.status, 200) << command << " -> " << a.body;
        return Json::parse(a.body)["result"];
    }
};

TEST_F(AcademicCommandsTest, RefusalsCarryTheMessageAsItStands) {
    auto a = call("saveSubjectForm", {{{"classId", ""}, {"name", "Maths"}}});
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(Json::parse(a.body), (Json{{"error", "Please select a class"}}));
    EXPECT_EQ(call("saveClassForm", {"not a form"}).status, 400);
}

TEST_F(AcademicCommandsTest, ListsComeBackInTheirOrder) {
    for (const char* name : {"Class 2", "KG", "Class 10"})
        result("saveClassForm", {{{"name", name}}});
    const Json classes = result("getAllClassesSorted");
    ASSERT_EQ(classes.size(), 3u);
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
    EXPECT_EQ(result("getSubjectCountsByClass"), (Json{{kg.dump(), 2}, {classes[0]["id"].dump(), 1}}));

    result("saveOASubjectForm", {{{"classId", kg}, {"name", "Play"}}});
    result("saveOASubjectForm", {{{"classId", kg}, {"name", "Story"}, {"order", "1"}}});
    const Json activities = result("getAllOASubjectsSorted");
    EXPECT_EQ(activities[0]["name"], "Story");
    EXPECT_EQ(activities[1]["order"], 99);

    result("deleteSubjectCascade", {subjects[1]["id"]});
    EXPECT_EQ(result("getAllSubjects").size(), 2u);
}
