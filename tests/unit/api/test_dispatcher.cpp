#include "api/dispatcher.h"
#include "common/json_depth.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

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

// Every command says where it is registered whether it writes: writes are refused while a restore
// replaces the records, and reads run on connections that cannot write. A command added without
// being placed here fails, so that its kind is chosen, not assumed.
TEST_F(DispatcherTest, EveryCommandIsRegisteredAsAReadOrAWrite) {
    const std::set<std::string> writes = {"clearAllPromotionHistory",
                                          "clearExamMarks",
                                          "collectFee",
                                          "collectTransportFee",
                                          "dbAdd",
                                          "dbClear",
                                          "dbDelete",
                                          "dbPut",
                                          "deleteClass",
                                          "deleteClassCascade",
                                          "deleteOASubject",
                                          "deletePromotionHistory",
                                          "deleteStudent",
                                          "deleteStudentCascade",
                                          "deleteStudentTransportRecord",
                                          "deleteSubject",
                                          "deleteSubjectCascade",
                                          "deleteTransportPayment",
                                          "deleteTransportRoute",
                                          "importStudents",
                                          "migratePromotionHistory",
                                          "promoteStudents",
                                          "removeStudentTransport",
                                          "resetAllStores",
                                          "restoreRun",
                                          "saveActivityEntries",
                                          "saveClass",
                                          "saveClassForm",
                                          "saveExamMarks",
                                          "saveFee",
                                          "saveFeeStructure",
                                          "saveMark",
                                          "saveOASubject",
                                          "saveOASubjectForm",
                                          "saveOtherActivity",
                                          "savePayment",
                                          "savePromotionHistory",
                                          "saveRegistration",
                                          "saveRoute",
                                          "saveSchoolInfo",
                                          "saveSchoolSetup",
                                          "saveStudent",
                                          "saveStudentTransport",
                                          "saveStudentTransportRecord",
                                          "saveSubject",
                                          "saveSubjectForm",
                                          "saveTransportPayment",
                                          "saveTransportRoute",
                                          "saveWorkingDay",
                                          "saveWorkingDaysEntries",
                                          "undoLastImport",
                                          "undoLastPromotion"};
    const std::set<std::string> reads = {"admissionFileName",
                                         "backupDiscard",
                                         "backupExportPiece",
                                         "backupExportStart",
                                         "backupJobStatus",
                                         "backupSummary",
                                         "dbGet",
                                         "dbGetAll",
                                         "dbGetByIndex",
                                         "exportReportCsv",
                                         "exportStudentsCsv",
                                         "getAdmissionFormDocument",
                                         "getAllClasses",
                                         "getAllClassesSorted",
                                         "getAllFees",
                                         "getAllOASubjects",
                                         "getAllOASubjectsSorted",
                                         "getAllPayments",
                                         "getAllPromotionHistory",
                                         "getAllStudentTransport",
                                         "getAllStudents",
                                         "getAllSubjects",
                                         "getAllSubjectsSorted",
                                         "getAllTransportPayments",
                                         "getAllTransportRoutes",
                                         "getAssignableStudents",
                                         "getCasteCategoryReport",
                                         "getClass",
                                         "getClassResults",
                                         "getClassStrengthReport",
                                         "getCollectState",
                                         "getDashboardSummary",
                                         "getExaminations",
                                         "getFeeByClass",
                                         "getFeeCollection",
                                         "getFeeCollectionSummary",
                                         "getFeeDueReport",
                                         "getFeeMaster",
                                         "getFeeReceiptDocument",
                                         "getIdCardsDocument",
                                         "getInstDueDate",
                                         "getLastImport",
                                         "getLetterStudents",
                                         "getMarksByClass",
                                         "getMarksByStudent",
                                         "getMarksEntryClass",
                                         "getMarksSummary",
                                         "getMarksheetDocument",
                                         "getMonthStatus",
                                         "getOASubjectsByClass",
                                         "getOtherActivitiesByClass",
                                         "getPaymentsByStudent",
                                         "getPermissionLetters",
                                         "getPromotionClass",
                                         "getPromotionHistory",
                                         "getResultTerms",
                                         "getSessionText",
                                         "getStudent",
                                         "getStudentRegister",
                                         "getStudentRegisterReport",
                                         "getStudentTransportByRoute",
                                         "getStudentTransportByStudent",
                                         "getStudentsByClass",
                                         "getSubjectCountsByClass",
                                         "getSubjectMarks",
                                         "getSubjectsByClass",
                                         "getTransportCollectState",
                                         "getTransportCollection",
                                         "getTransportHistory",
                                         "getTransportPaymentsByStudent",
                                         "getTransportReceiptDocument",
                                         "getTransportRoutes",
                                         "getTransportStudents",
                                         "getWorkingDaysByClass",
                                         "getWorkingDaysByStudent",
                                         "importStatus",
                                         "loadSchoolInfo",
                                         "nextReceiptNo",
                                         "nextTrReceiptNo",
                                         "previewStudentImport",
                                         "promotionStatus",
                                         "restoreUploadBegin",
                                         "restoreUploadChunk",
                                         "restoreUploadFinish",
                                         "restoreUploadStatus",
                                         "splitAnnualFee",
                                         "storeInfo",
                                         "studentFormRules",
                                         "suggestRollNo"};
    for (const auto& name : door.names()) {
        ASSERT_TRUE(writes.count(name) + reads.count(name) == 1) << name << " is not placed here";
        EXPECT_EQ(door.access(name), writes.count(name) ? Access::Write : Access::Read) << name;
    }
    EXPECT_EQ(door.names().size(), writes.size() + reads.size());
}

// A command registered as a read that writes all the same is a fault that says so; nothing lands.
TEST_F(DispatcherTest, AReadThatWritesFailsAndWritesNothing) {
    door.addRead("sneakyWrite", [](Engine& e, const Args&) {
        return Json(e.store().add("classes", {{"name", "A"}}));
    });
    auto answer = door.invokeWire(R"({"command":"sneakyWrite"})");
    EXPECT_EQ(answer.status, 500) << answer.body;
    EXPECT_NE(answer.body.find("registered as a read"), std::string::npos) << answer.body;
    EXPECT_EQ(engine.store().count("classes"), 0);
}
