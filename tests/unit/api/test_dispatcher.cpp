/*
 * Tests the command door that the page scripts talk to. Each test builds a fresh engine over a
 * temporary folder, registers every command, sends wire requests as JSON text, and checks the
 * status and parsed body that come back. One test scans the page scripts under the source tree for
 * the command names they use, and checks that each one is registered or answered by the desktop
 * host. The other tests cover error messages for malformed requests and arguments, batched
 * requests, refusal of values nested too deep, whether each command is marked as a read or a
 * write, and the argument readers used on their own.
 */
#include "api/dispatcher.h"
#include "common/json_depth.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>

using namespace sorvint;
namespace fs = std::filesystem;

// Each test gets its own temporary folder, engine and door, so every test starts from an empty
// store.
class DispatcherTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, and that order matters here: the engine is opened
    // over the folder, and the door is bound to the engine, so each must already exist when the
    // next one is built.
    TempDir dir;
    Engine engine{dir.str()};
    Dispatcher door{engine};
    // SetUp runs before each test body, so every test sees the full set of commands.
    void SetUp() override { registerAllCommands(door); }

    // Sends one wire request and returns its body parsed as JSON. A status other than the expected
    // one is recorded as a non-fatal failure that prints the request and the body, and the test
    // goes on.
    Json call(const std::string& request, int expectStatus) {
        auto a = door.invokeWire(request);
        EXPECT_EQ(a.status, expectStatus) << request << " -> " << a.body;
        return Json::parse(a.body);
    }
};

// The commands the page scripts call: the names in each defineCommands([...]) list, and the
// names a script passes to invoke('...') itself.
std::set<std::string> commandsThePagesCall() {
    // The first capture is everything from the opening bracket after defineCommands( up to the
    // first closing bracket. The quoted pattern then splits that capture into names.
    const std::regex declared(R"(defineCommands\(\s*\[([^\]]*)\])");
    // A name is an identifier in single or double quotes; anything else inside the list is
    // skipped.
    const std::regex quoted(R"(['"]([A-Za-z_][A-Za-z0-9_]*)['"])");
    // Only a call whose first argument is a quoted literal is caught; a name passed in a variable
    // is not seen.
    const std::regex invoked(R"(invoke\(\s*['"]([A-Za-z_][A-Za-z0-9_]*)['"])");
    std::set<std::string> names;
    // Looks only one level down under src, at each folder that has a pages directory.
    // SORVINT_SOURCE_DIR is the source root, fixed at compile time.
    for (const auto& sub : fs::directory_iterator(fs::path(SORVINT_SOURCE_DIR) / "src")) {
        const fs::path pages = sub.path() / "pages";
        if (!fs::is_directory(pages))
            continue;
        // Walks every file beneath pages, however deep, and keeps only .js and .html files.
        for (const auto& f : fs::recursive_directory_iterator(pages)) {
            if (f.path().extension() != ".js" && f.path().extension() != ".html")
                continue;
            // Binary mode keeps the text byte for byte, and the whole file is read into one string
            // so the patterns can match across lines.
            std::ifstream in(f.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            for (std::sregex_iterator d(text.begin(), text.end(), declared), end; d != end; ++d) {
                const std::string list = (*d)[1];
                // Reuses the default-constructed end iterator from the loop above; any default
                // sregex_iterator marks the end of any search, so it also ends this search over
                // the captured list.
                for (std::sregex_iterator q(list.begin(), list.end(), quoted); q != end; ++q)
                    names.insert((*q)[1]);
            }
            for (std::sregex_iterator i(text.begin(), text.end(), invoked), end; i != end; ++i)
                names.insert((*i)[1]);
        }
    }
    // A set, so a name found in several files, or found both ways, appears once.
    return names;
}

// Every command a page script calls is on the door: a page that names a command the engine lacks
// would fail only when the clerk reaches it.
TEST_F(DispatcherTest, EveryCommandThePagesCallIsOnTheDoor) {
    // The commands only the desktop host answers (the browser mode falls back as a browser would).
    const std::set<std::string> hostOnly = {"open_print_window", "read_chosen_file"};
    // The host-only names must appear quoted in the bridge source. If a host command is renamed or
    // removed, that check fails instead of the exemption silently hiding a missing command.
    std::ifstream bridge(fs::path(SORVINT_SOURCE_DIR) / "src" / "host" / "bridge.cpp");
    const std::string bridgeText{std::istreambuf_iterator<char>(bridge), std::istreambuf_iterator<char>()};
    for (const auto& name : hostOnly)
        EXPECT_NE(bridgeText.find("\"" + name + "\""), std::string::npos) << name << " is no host command";

    // The known names are spot checks that the scan worked at all. If the walk or the patterns
    // found nothing, the loop over names below would pass with nothing checked; these six cover a
    // defineCommands list in the store's scripts, one in a subsystem's, and a direct invoke.
    const auto names = commandsThePagesCall();
    // The reading finds the store's own list, a subsystem's and a direct call.
    for (const char* known : {"dbAdd", "deleteStudentCascade", "saveRegistration", "getMarksheetDocument",
                              "migratePromotionHistory", "storeInfo"})
        EXPECT_TRUE(names.count(known)) << known << " was not found in the page scripts";
    // Each name the pages use must be registered on the door or be one of the host-only commands.
    for (const auto& name : names)
        EXPECT_TRUE(door.has(name) || hostOnly.count(name))
            << name << " is called by a page but is no command";
}

// On an empty store the first saved class gets id 1, and that id is the whole result.
TEST_F(DispatcherTest, WireFormRoundTrip) {
    EXPECT_EQ(call(R"({"command":"saveClass","args":[{"name":"Class 1"}]})", 200), Json({{"result", 1}}));
    EXPECT_EQ(call(R"({"command":"getClass","args":[1]})", 200)["result"]["name"], "Class 1");
    // Reading or deleting an id that has no record answers 200 with a null result, not an error.
    EXPECT_EQ(call(R"({"command":"getClass","args":[5]})", 200), Json({{"result", nullptr}}));
    EXPECT_EQ(call(R"({"command":"deleteClass","args":[5]})", 200), Json({{"result", nullptr}}));
    // A request may leave args out entirely.
    EXPECT_EQ(call(R"({"command":"nextReceiptNo"})", 200)["result"], "RCP-0001");
    // The class id here is given as text and is still accepted; with no students, the answer is an
    // empty list.
    EXPECT_EQ(call(R"({"command":"getStudentsByClass","args":["1"]})", 200)["result"], Json::array());
}

TEST_F(DispatcherTest, BadRequestsGetClearErrorsNotCrashes) {
    struct Case {
        const char* request;
        const char* errorPart;
    };
    // The cases run from the request's outer shape inward: JSON text, an object, a command name,
    // an argument list, then each command's own argument checks. The unknown command sent with
    // object args gets the list message, prefixed by its name, so the shape of args is checked
    // before the name is looked up. A negative id is refused, and so is 9007199254740992, one past
    // the largest whole number a double holds exactly.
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
    // Each case must come back with status 400 and an error text that contains the expected part.
    for (const auto& c : cases) {
        Json answer = call(c.request, 400);
        ASSERT_TRUE(answer.contains("error")) << c.request;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorPart), std::string::npos)
            << c.request << " -> " << answer["error"];
    }
    // None of the refused saves reached the store.
    EXPECT_EQ(engine.store().count("classes"), 0);
}

// Requests sent together run in order, each with its own answer: a refused one in the middle
// neither stops the ones after it nor hides its message.
TEST_F(DispatcherTest, RequestsSentTogetherRunInOrderWithAnAnswerEach) {
    // A JSON array of requests is one wire call. The batch as a whole answers 200, and each
    // element's result or error sits at the same position in the answer array.
    Json answers = call(R"([{"command":"saveClass","args":[{"name":"Class 1"}]},
                            {"command":"noSuchThing","args":[]},
                            7,
                            {"command":"getClass","args":[1]}])",
                        200);
    // Exactly four answers are expected, one per element, including the elements that were
    // refused.
    ASSERT_EQ(answers.size(), 4u) << answers;
    EXPECT_EQ(answers[0], Json({{"result", 1}}));
    EXPECT_EQ(answers[1]["error"], "Unknown command: noSuchThing");
    // A bare number in the batch is reported in its own place, with a message naming its JSON
    // type.
    EXPECT_NE(answers[2]["error"].get<std::string>().find("JSON number, not an object"), std::string::npos);
    EXPECT_EQ(answers[3]["result"]["name"], "Class 1");
    // An empty batch answers an empty list.
    EXPECT_EQ(call("[]", 200), Json::array());
}

TEST_F(DispatcherTest, AnUnknownCommandIsEchoedCutShort) {
    // The name is 5001 characters long. The echoed error keeps its first 60 characters, the x and
    // 59 y, and then adds three dots.
    const std::string name = "x" + std::string(5000, 'y');
    // Built as a Json value and dumped, so the long name arrives as a properly quoted request.
    Json answer = call(Json{{"command", name}, {"args", Json::array()}}.dump(), 400);
    EXPECT_EQ(answer["error"], "Unknown command: x" + std::string(59, 'y') + "...");
}

// Values nested without bound would exhaust the stack of whatever walks them; the door refuses
// them before anything else sees them, and a record stored that deep is reported, never walked.
TEST_F(DispatcherTest, ValuesNestedTooDeepAreRefusedNotCrashed) {
    // Builds depth nested objects around the number 1; for example, depth 2 gives {"a":{"a":1}}.
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += R"({"a":)";
        text += "1";
        return text + std::string(depth, '}');
    };
    // Places the nested value as a field of a class record inside a saveClass request.
    auto save = [&](std::size_t depth) {
        return R"({"command":"saveClass","args":[{"name":"Deep","deep":)" + nested(depth) + "}]}";
    };
    // The request adds three levels around the record's field.
    EXPECT_EQ(call(save(kMaxJsonDepth - 3), 200)["result"], 1);
    EXPECT_EQ(call(R"({"command":"getClass","args":[1]})", 200)["result"]["name"], "Deep");
    // One level over the limit is refused in the same way as 50000 levels. The expected message
    // names 256 levels, so this also ties the stated limit to kMaxJsonDepth.
    for (std::size_t depth : {kMaxJsonDepth - 2, std::size_t(50000)}) {
        Json answer = call(save(depth), 400);
        EXPECT_NE(answer["error"].get<std::string>().find("nested deeper than 256 levels"), std::string::npos)
            << answer;
    }
    // Only the first save landed.
    EXPECT_EQ(engine.store().count("classes"), 1);

    // A record that reached the file some other way.
    sqlite3* db = engine.store().handle();
    const std::string sql = "INSERT INTO classes (id, data) VALUES (7, '" + nested(50000) + "')";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Reading that one record by id answers 500, with a message that names the record and its
    // store, rather than walking the value.
    Json answer = call(R"({"command":"getClass","args":[7]})", 500);
    EXPECT_NE(answer["error"].get<std::string>().find("Record 7 of store classes cannot be read"),
              std::string::npos)
        << answer;
    // A list leaves it out and goes on; every page is told which record that was.
    EXPECT_EQ(call(R"({"command":"getAllClasses"})", 200)["result"].size(), 1u);
    // storeInfo reports the unreadable record by id, at the first place in its unreadable list.
    EXPECT_EQ(call(R"({"command":"storeInfo"})", 200)["result"]["unreadable"][0]["id"], 7);
}

// Every command says where it is registered whether it writes: writes are refused while a restore
// replaces the records, and reads run on connections that cannot write. A command added without
// being placed here fails, so that its kind is chosen, not assumed.
TEST_F(DispatcherTest, EveryCommandIsRegisteredAsAReadOrAWrite) {
    // Every command that changes records belongs here, and every other command belongs in reads
    // below. Each registered command must appear in exactly one of the two sets.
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
                                          "restoreSnapshot",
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
                                          "undoLastAction",
                                          "undoLastImport",
                                          "undoLastPromotion"};
    const std::set<std::string> reads = {"admissionFileName",
                                         "backupDiscard",
                                         "backupExportPiece",
                                         "backupExportStart",
                                         "backupJobStatus",
                                         "backupSummary",
                                         "closeReadOnlyCopy",
                                         "dbGet",
                                         "dbGetAll",
                                         "dbGetByIndex",
                                         "deletionPreview",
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
                                         "lastAction",
                                         "listSnapshots",
                                         "loadSchoolInfo",
                                         "nextReceiptNo",
                                         "nextTrReceiptNo",
                                         "openBackupReadOnly",
                                         "openSnapshotReadOnly",
                                         "previewStudentImport",
                                         "promotionStatus",
                                         "restoreUploadBegin",
                                         "restoreUploadChunk",
                                         "restoreUploadFinish",
                                         "restoreUploadStatus",
                                         "snapshotExportStart",
                                         "secondFolderStatus",
                                         "setSecondFolder",
                                         "splitAnnualFee",
                                         "storeInfo",
                                         "studentFormRules",
                                         "suggestRollNo",
                                         "takeDailySnapshot"};
    // ASSERT stops at the first name that is not placed, since checking its access kind would then
    // mean nothing.
    for (const auto& name : door.names()) {
        ASSERT_TRUE(writes.count(name) + reads.count(name) == 1) << name << " is not placed here";
        // The access the door recorded must match the set that names the command.
        EXPECT_EQ(door.access(name), writes.count(name) ? Access::Write : Access::Read) << name;
    }
    // The equal count catches a name still listed here that the door no longer registers.
    EXPECT_EQ(door.names().size(), writes.size() + reads.size());
}

// A command registered as a read that writes all the same is a fault that says so; nothing lands.
TEST_F(DispatcherTest, AReadThatWritesFailsAndWritesNothing) {
    // Registers a command as a read whose body adds a class through the store anyway.
    door.addRead("sneakyWrite", [](Engine& e, const Args&) {
        return Json(e.store().add("classes", {{"name", "A"}}));
    });
    // Calls invokeWire directly, not call, because the body is checked as raw text alongside the
    // status.
    auto answer = door.invokeWire(R"({"command":"sneakyWrite"})");
    // The stray write is a server-side fault, status 500, not a 400 refusal of the request.
    EXPECT_EQ(answer.status, 500) << answer.body;
    EXPECT_NE(answer.body.find("registered as a read"), std::string::npos) << answer.body;
    // The class add did not stay in the store.
    EXPECT_EQ(engine.store().count("classes"), 0);
}

// The argument readers, on their own: each refusal names the argument and what it must be, and a
// number's range is checked as given, before it becomes an integer.
TEST(ArgsReaders, RefuseWhatTheyCannotRead) {
    // The readers index into this list: 0 is 1.5, 1 is 1e300, 2 is 12, 3 is null, 4 is a list with
    // a fraction, 5 is a list with a zero, 6 is [3, 4.0], 7 is -7, and 8 is 2^63, one past the
    // largest int64. Index 20 lies beyond the list.
    const Json list =
        Json::parse(R"([1.5, 1e300, 12, null, [1, 2.5], [1, 0], [3, 4.0], -7, 9223372036854775808])");
    // The command name cmd begins every refusal message.
    const Args a{"cmd", list};
    // Runs one read and returns the message of the RefusedError it throws, or empty text if it
    // does not throw. Any other exception escapes and fails the test.
    auto refusal = [](auto read) -> std::string {
        try {
            read();
        } catch (const RefusedError& e) {
            return e.what();
        }
        return "";
    };
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* refusal;
    };
    // 1e300 and 2^63 fail the range check while they are still numbers, instead of being turned
    // into an integer first. A given message replaces the default one entirely. A null is refused
    // as not a number, which is distinct from a missing argument. A list of keys refuses both a
    // fraction and a zero.
    const Case cases[] = {
        {"fractional key", [&] { a.key(0, "id"); }, "cmd: id must be a whole number"},
        {"fractional whole", [&] { a.whole(0, "n", 0, 10); }, "cmd: n must be a whole number from 0 to 10"},
        {"huge whole", [&] { a.whole(1, "n", 0, 10); }, "cmd: n must be a whole number from 0 to 10"},
        {"whole out of range", [&] { a.whole(2, "month", 0, 11, "month must be 0 to 11"); },
         "cmd: month must be 0 to 11"},
        {"whole below range", [&] { a.whole(7, "n", 0, 10); }, "cmd: n must be a whole number from 0 to 10"},
        {"whole beyond an integer", [&] { a.whole(8, "n", 0, 10); },
         "cmd: n must be a whole number from 0 to 10"},
        {"missing whole", [&] { a.whole(20, "n", 0, 10); }, "cmd: missing argument n"},
        {"null whole", [&] { a.whole(3, "n", 0, 10); }, "cmd: n must be a number"},
        {"fractional optional key", [&] { a.optionalKey(0, "classId"); },
         "cmd: classId must be a whole number"},
        {"fraction among keys", [&] { a.keys(4, "studentIds"); }, "cmd: studentIds must be record ids"},
        {"zero among keys", [&] { a.keys(5, "studentIds"); }, "cmd: studentIds must be record ids"},
        {"keys not a list", [&] { a.keys(2, "studentIds"); }, "cmd: studentIds must be a list"},
        {"missing keys", [&] { a.keys(20, "studentIds"); }, "cmd: missing argument studentIds"},
    };
    // Each case must produce exactly the expected message; the what text labels a failure.
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.read), c.refusal) << c.what;

    // What they answer when they can.
    EXPECT_EQ(a.whole(2, "n", 0, 12), 12);
    EXPECT_EQ(a.key(7, "id"), -7); // a key no record has finds nothing
    EXPECT_EQ(a.key(1, "id"), 0);  // so does one no integer holds
    // 2^63 also reads as key 0 rather than being refused.
    EXPECT_EQ(a.key(8, "id"), 0);
    EXPECT_EQ(a.optionalKey(3, "classId"), Json());  // null: not given
    EXPECT_EQ(a.optionalKey(20, "classId"), Json()); // missing: not given
    // A whole number given is returned as a Json value.
    EXPECT_EQ(a.optionalKey(2, "classId"), Json(12));
    // 4.0 counts as whole, so the list reads as 3 and 4.
    EXPECT_EQ(a.keys(6, "ids"), (std::vector<std::int64_t>{3, 4}));
}

// The same refusals through the door, on the commands that read numbers.
TEST_F(DispatcherTest, NumbersAreRefusedByTheReaderThatTakesThem) {
    // Each refusal must match exactly, command name first, through the same readers. Month 12 and
    // month 1e300 both get the range message the command supplies, year 1899 is refused as no
    // calendar year, and a fraction or 1e300 inside an id list is refused as not record ids.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"command":"getClass","args":[1.5]})", "getClass: id must be a whole number"},
        {R"({"command":"dbGet","args":["classes",2.5]})", "dbGet: id must be a whole number"},
        {R"({"command":"getFeeCollection","args":[0.5,"2026-01-10"]})",
         "getFeeCollection: classId must be a whole number"},
        {R"({"command":"getMonthStatus","args":[12,2025,0,2025,"2026-01-10"]})",
         "getMonthStatus: month must be 0 to 11"},
        {R"({"command":"getMonthStatus","args":[1e300,2025,0,2025,"2026-01-10"]})",
         "getMonthStatus: month must be 0 to 11"},
        {R"({"command":"getMonthStatus","args":[1,1899,0,2025,"2026-01-10"]})",
         "getMonthStatus: year must be a calendar year"},
        {R"({"command":"getSessionText","args":["2026-01-10",1e300]})",
         "getSessionText: yearsAhead must be a whole number of years"},
        {R"({"command":"getSessionText","args":["2026-01-10",0.5]})",
         "getSessionText: yearsAhead must be a whole number of years"},
        {R"({"command":"exportStudentsCsv","args":[1e10]})",
         "exportStudentsCsv: utcOffsetMinutes must be within a day"},
        {R"({"command":"backupExportPiece","args":["job",1e20]})",
         "backupExportPiece: offset must be a whole number from 0 to 9007199254740991"},
        {R"({"command":"backupExportPiece","args":["job",2.5]})",
         "backupExportPiece: offset must be a whole number from 0 to 9007199254740991"},
        {R"({"command":"backupJobStatus","args":["job",1e300]})",
         "backupJobStatus: seen must be a whole number from 0 to 9007199254740991"},
        {R"({"command":"promotionStatus","args":["job",-1]})",
         "promotionStatus: seen must be a whole number from 0 to 9007199254740991"},
        {R"({"command":"getTransportReceiptDocument","args":[[1.5]]})",
         "getTransportReceiptDocument: paymentIds must be record ids"},
        {R"({"command":"promoteStudents","args":[1,2,[1e300]]})",
         "promoteStudents: studentIds must be record ids"},
    };
    // Every case must answer 400 with exactly the listed error text.
    for (const auto& [request, error] : cases)
        EXPECT_EQ(call(request, 400)["error"], error) << request;

    // Left out or null, an optional key means every class or route.
    EXPECT_EQ(call(R"({"command":"getFeeCollection","args":[null,"2026-01-10"]})", 200)["result"]["total"],
              0);
    // getTransportStudents with no args at all reads every route, and finds no students here.
    EXPECT_EQ(call(R"({"command":"getTransportStudents","args":[]})", 200)["result"]["rows"], Json::array());
    // totalOutstanding comes back as formatted currency text, not as a number.
    EXPECT_EQ(call(R"({"command":"getFeeDueReport","args":[]})", 200)["result"]["totalOutstanding"], "₹0");
    // An instalment index that is no whole number, or none an integer holds, has no due day.
    for (const char* idx : {"1.5", "1e300", "9223372036854775808", "-9223372036854775809"})
        EXPECT_EQ(call(std::string(R"({"command":"getInstDueDate","args":[)") + idx + R"(,"2026-01-10"]})",
                       200)["result"],
                  nullptr)
            << idx;
    // 3.0 counts as a whole index, so it has a due day.
    EXPECT_EQ(call(R"({"command":"getInstDueDate","args":[3.0,"2026-01-10"]})", 200)["result"], "2026-01-16");
}
