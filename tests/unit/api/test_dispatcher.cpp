#include "api/dispatcher.h"
#include "common/json_depth.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sorvint;

class DispatcherTest : public ::testing::Test {
  protected:
    TempDir dir;
    Engine engine{dir.str()};
    Dispatcher door{engine};
    void SetUp() override { registerAllCommands(door); }

    Json call(const std::string& request, int expectStatus) {
        auto a = door.invokeWire(request);
        EXPECT_EQ(a.status, expectStatus) << request << " -> " << a.body;
        return Json::parse(a.body);
    }
};

TEST_F(DispatcherTest, EveryStoreOperationIsACommand) {
    for (const char* name : {"dbAdd",
                             "dbPut",
                             "dbGet",
                             "dbDelete",
                             "dbGetAll",
                             "dbGetByIndex",
                             "dbClear",
                             "saveSchoolInfo",
                             "loadSchoolInfo",
                             "saveStudent",
                             "getStudent",
                             "deleteStudent",
                             "getAllStudents",
                             "getStudentsByClass",
                             "saveClass",
                             "getAllClasses",
                             "getClass",
                             "deleteClass",
                             "saveSubject",
                             "getSubjectsByClass",
                             "getAllSubjects",
                             "deleteSubject",
                             "saveMark",
                             "getMarksByClass",
                             "getMarksByStudent",
                             "saveOtherActivity",
                             "getOtherActivitiesByClass",
                             "saveOASubject",
                             "getOASubjectsByClass",
                             "deleteOASubject",
                             "getAllOASubjects",
                             "saveWorkingDay",
                             "getWorkingDaysByClass",
                             "getWorkingDaysByStudent",
                             "saveFee",
                             "getFeeByClass",
                             "getAllFees",
                             "savePayment",
                             "getPaymentsByStudent",
                             "getAllPayments",
                             "nextReceiptNo",
                             "saveTransportRoute",
                             "getAllTransportRoutes",
                             "deleteTransportRoute",
                             "saveStudentTransportRecord",
                             "getAllStudentTransport",
                             "getStudentTransportByStudent",
                             "getStudentTransportByRoute",
                             "deleteStudentTransportRecord",
                             "saveTransportPayment",
                             "getAllTransportPayments",
                             "getTransportPaymentsByStudent",
                             "deleteTransportPayment",
                             "savePromotionHistory",
                             "getAllPromotionHistory",
                             "deletePromotionHistory",
                             "clearAllPromotionHistory",
                             "migratePromotionHistory",
                             "deleteClassCascade",
                             "deleteStudentCascade"})
        EXPECT_TRUE(door.has(name)) << name;
}

TEST_F(DispatcherTest, WireFormRoundTrip) {
    EXPECT_EQ(call(R"({"command":"saveClass","args":[{"name":"Class 1"}]})", 200), Json({{"result", 1}}));
    EXPECT_EQ(call(R"({"command":"getClass","args":[1]})", 200)["result"]["name"], "Class 1");
    EXPECT_EQ(call(R"({"command":"getClass","args":[5]})", 200), Json({{"result", nullptr}}));
    EXPECT_EQ(call(R"({"command":"deleteClass","args":[5]})", 200), Json({{"result", nullptr}}));
    EXPECT_EQ(call(R"({"command":"nextReceiptNo"})", 200)["result"], "RCP-0001");
    EXPECT_EQ(call(R"({"command":"getStudentsByClass","args":["1"]})", 200)["result"], Json::array());
}

TEST_F(DispatcherTest, BadRequestsGetClearErrorsNotCrashes) {
    struct Case {
        const char* request;
        const char* errorPart;
    };
    const Case cases[] = {
        {"not json", "The request is not JSON text"},
        {"\"saveClass\"", "The request is a JSON string, not an object"},
        {R"({"args":[]})", "names no command"},
        {R"({"command":5,"args":[]})", "command must be a text"},
        {R"({"command":"noSuchThing","args":{}})", "noSuchThing: arguments must be a list"},
        {R"({"command":"noSuchThing","args":[]})", "Unknown command: noSuchThing"},
        {R"({"command":"dbGetAll","args":{}})", "arguments must be a list"},
        {R"({"command":"dbGetAll","args":[]})", "missing argument store"},
        {R"({"command":"dbGetAll","args":[5]})", "store must be a text"},
        {R"({"command":"dbGetAll","args":["nope"]})", "Unknown store: nope"},
        {R"({"command":"dbAdd","args":["nope",{}]})", "Unknown store: nope"},
        {R"({"command":"saveClass","args":["x"]})", "data must be an object"},
        {R"({"command":"saveClass","args":[{"id":-4}]})", "whole number from 1 to 9007199254740991"},
        {R"({"command":"dbPut","args":["classes",{"id":9007199254740992}]})", "whole number"},
        {R"({"command":"getClass","args":["abc"]})", "id must be a number"},
        {R"({"command":"dbGetByIndex","args":["students","by_nothing",1]})", "Unknown index"},
        {R"({"command":"migratePromotionHistory","args":["{oops"]})", "not valid JSON"},
    };
    for (const auto& c : cases) {
        Json answer = call(c.request, 400);
        ASSERT_TRUE(answer.contains("error")) << c.request;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << c.request << " -> " << answer["error"];
    }
    EXPECT_EQ(engine.store().count("classes"), 0);
}

// Requests sent together run in order, each with its own answer: a refused one in the middle
// neither stops the ones after it nor hides its message.
TEST_F(DispatcherTest, RequestsSentTogetherRunInOrderWithAnAnswerEach) {
    Json answers = call(R"([{"command":"saveClass","args":[{"name":"Class 1"}]},
                            {"command":"noSuchThing","args":[]},
                            7,
                            {"command":"getClass","args":[1]}])",
                        200);
    ASSERT_EQ(answers.size(), 4u) << answers;
    EXPECT_EQ(answers[0], Json({{"result", 1}}));
    EXPECT_EQ(answers[1]["error"], "Unknown command: noSuchThing");
    EXPECT_NE(answers[2]["error"].get<std::string>().find("JSON number, not an object"), std::string::npos);
    EXPECT_EQ(answers[3]["result"]["name"], "Class 1");
    EXPECT_EQ(call("[]", 200), Json::array());
}

TEST_F(DispatcherTest, AnUnknownCommandIsEchoedCutShort) {
    const std::string name = "x" + std::string(5000, 'y');
    Json answer = call(Json{{"command", name}, {"args", Json::array()}}.dump(), 400);
    EXPECT_EQ(answer["error"], "Unknown command: x" + std::string(59, 'y') + "...");
}

// Values nested without bound would exhaust the stack of whatever walks them; the door refuses
// them before anything else sees them, and a record stored that deep is reported, never walked.
TEST_F(DispatcherTest, ValuesNestedTooDeepAreRefusedNotCrashed) {
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += R"({"a":)";
        text += "1";
        return text + std::string(depth, '}');
    };
    auto save = [&](std::size_t depth) {
        return R"({"command":"saveClass","args":[{"name":"Deep","deep":)" + nested(depth) + "}]}";
    };
    // The request adds three levels around the record's field.
    EXPECT_EQ(call(save(kMaxJsonDepth - 3), 200)["result"], 1);
    EXPECT_EQ(call(R"({"command":"getClass","args":[1]})", 200)["result"]["name"], "Deep");
    for (std::size_t depth : {kMaxJsonDepth - 2, std::size_t(50000)}) {
        Json answer = call(save(depth), 400);
        EXPECT_NE(answer["error"].get<std::string>().find("nested deeper than 256 levels"), std::string::npos)
            << answer;
    }
    EXPECT_EQ(engine.store().count("classes"), 1);

    // A record that reached the file some other way.
    sqlite3* db = engine.store().handle();
    const std::string sql = "INSERT INTO classes (id, data) VALUES (7, '" + nested(50000) + "')";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    Json answer = call(R"({"command":"getClass","args":[7]})", 500);
    EXPECT_NE(answer["error"].get<std::string>().find("Record 7 of store classes cannot be read"),
              std::string::npos)
        << answer;
    // A list leaves it out and goes on; every page is told which record that was.
    EXPECT_EQ(call(R"({"command":"getAllClasses"})", 200)["result"].size(), 1u);
    EXPECT_EQ(call(R"({"command":"storeInfo"})", 200)["result"]["unreadable"][0]["id"], 7);
}
