/*
 * Drives the backup and restore commands through a Dispatcher over an Engine kept in a temporary
 * folder, with the clock fixed at 20:30 UTC on 5 April 2026. Exports and restores run as jobs on
 * their own thread. A test starts one and polls it with follow until it leaves the running state,
 * then reads an export in pieces with download. upload hands a file in as begin, chunks and
 * finish. everything snapshots every store, so a test can show that a restore gave back the same
 * records or that a refusal changed nothing.
 */
#include "api/dispatcher.h"
#include "common/errors.h"
#include "school_fixture.h"
#include "store/backup_jobs.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

using namespace sorvint;
using namespace std::chrono;

class BackupCommandsTest : public ::testing::Test {
  protected:
    TempDir dir;
    Engine engine{dir.str(), [] { return sys_days{2026y / April / 5} + hours(20) + minutes(30); }};
    Dispatcher d{engine};
    void SetUp() override { registerAllCommands(d); }

    // invoke answers the command's result and throws RefusedError when the command refuses, which
    // the EXPECT_THROW checks rely on.
    Json call(const std::string& name, Json args) { return d.invoke(name, args); }

    // Follows a job until it ends, as the page does; answers its last status and every event.
    Json follow(const std::string& jobId, Json& events) {
        const auto deadline = steady_clock::now() + minutes(2);
        while (steady_clock::now() < deadline) {
            // The second argument is the number of events already collected, so each poll appends
            // only those not yet seen. The two-minute deadline keeps a stuck job from hanging the
            // test.
            Json s = call("backupJobStatus", {jobId, events.size()});
            for (auto& e : s["events"])
                events.push_back(e);
            if (s["state"] != "running")
                return s;
            std::this_thread::sleep_for(milliseconds(2)); // the job runs on its own thread
        }
        throw std::runtime_error("the job did not end");
    }

    std::string download(const std::string& jobId) {
        std::string text;
        std::uint64_t offset = 0;
        for (;;) {
            Json piece = call("backupExportPiece", {jobId, offset});
            text += piece["text"].get<std::string>();
            // Each piece names where the next one starts; the file is whole once that offset
            // reaches its size.
            offset = piece["next"];
            if (offset == piece["size"])
                return text;
        }
    }

    Json upload(const std::string& name, const std::string& text, std::size_t pieceSize = 1000) {
        // Begin takes the file's name and total size and answers the upload id. The text then goes
        // in pieces of pieceSize bytes, the last possibly shorter, and finish answers the check of
        // the file.
        std::string id = call("restoreUploadBegin", {name, text.size()});
        for (std::size_t at = 0; at < text.size(); at += pieceSize)
            call("restoreUploadChunk", {id, text.substr(at, pieceSize)});
        return call("restoreUploadFinish", {id});
    }

    Json everything() {
        Json all = Json::object();
        for (const auto& s : storeSchema()) {
            Json list = Json::array();
            // The raw text is ignored; each record is read back through get, so the comparison
            // sees parsed records.
            engine.store().forEachRaw(s.name, [&](std::int64_t id, std::string_view) {
                list.push_back(*engine.store().get(s.name, id));
            });
            all[s.name] = list;
        }
        return all;
    }

    std::string exportAll() {
        Json started =
            call("backupExportStart", {{"transport", "school", "students", "academic", "exams", "fees"}});
        Json events = Json::array();
        Json end = follow(started["jobId"], events);
        EXPECT_EQ(end["state"], "done") << end.dump();
        // One event per store of the schema, since every group is selected.
        EXPECT_EQ(events.size(), storeSchema().size());
        return download(started["jobId"]);
    }
};

TEST_F(BackupCommandsTest, ExportResetRestoreThroughTheDoor) {
    fillEveryStore(engine.store());
    const Json before = everything();
    Json started = call("backupExportStart", Json::array({Json::array({"students", "school"})}));
    // Choosing students also brings promotionHistory, and school is listed first.
    EXPECT_EQ(started["stores"], Json({"school", "students", "promotionHistory"}));
    Json events = Json::array();
    Json end = follow(started["jobId"], events);
    ASSERT_EQ(end["state"], "done");
    // Each space, dot, apostrophe and comma of the school name becomes an underscore: "St. Mary's
    // School, Jaipur" gives St__Mary_s_School__Jaipur, followed by the clock's date.
    EXPECT_EQ(end["result"]["fileName"], "Sorvint_Backup_St__Mary_s_School__Jaipur_2026-04-05.json");
    EXPECT_EQ(events[2],
              Json({{"event", "store"}, {"index", 2}, {"total", 3}, {"store", "promotionHistory"}}));
    std::string partial = download(started["jobId"]);
    // exportedAt is the fixed clock written in UTC with milliseconds.
    EXPECT_EQ(Json::parse(partial)["exportedAt"], "2026-04-05T20:30:00.000Z");
    call("backupDiscard", {started["jobId"]});
    // Once the job is discarded, its file can no longer be read.
    EXPECT_THROW(call("backupExportPiece", {started["jobId"], 0}), RefusedError);

    const std::string text = exportAll();
    call("resetAllStores", Json::array());
    EXPECT_EQ(call("backupSummary", Json::array())[0], Json({{"store", "school"}, {"count", 0}}));

    Json info = upload("Sorvint_Backup.json", text);
    // The fixture's sixteen records over fifteen stores, counted before anything is written.
    EXPECT_EQ(info["records"], 16);
    EXPECT_EQ(info["stores"], 15);
    EXPECT_EQ(info["school"], "St. Mary's School, Jaipur");
    // restoreRun answers a job id, which is followed like an export.
    std::string run = call("restoreRun", {info["uploadId"], "replace"});
    events = Json::array();
    end = follow(run, events);
    ASSERT_EQ(end["state"], "done") << end.dump();
    // The reset before it was action 1; the restore is kept as the newest, for its undo.
    EXPECT_EQ(
        end["result"],
        Json({{"written", 16}, {"failed", 0}, {"undo", {{"id", 2}, {"what", "Restore (Replace All)"}}}}));
    // Replace All clears first: clearing is the first event and cleared comes at index 15, before
    // the first store starts at index 16.
    EXPECT_EQ(events[0]["event"], "clearing");
    EXPECT_EQ(events[15]["event"], "cleared");
    EXPECT_EQ(events[16],
              Json({{"event", "storeStarted"}, {"index", 0}, {"total", 15}, {"store", "school"}}));
    EXPECT_EQ(events.back()["event"], "storeDone");
    // Ids with gaps, nested unknown fields and the large photo all come back equal.
    EXPECT_EQ(everything(), before);
    // The same file can be restored again.
    end = follow(call("restoreRun", {info["uploadId"], "merge"}), events);
    EXPECT_EQ(end["state"], "done");
    EXPECT_EQ(everything(), before);
}

TEST_F(BackupCommandsTest, RefusedFilesChangeNothingAndKeepTheLoadedOne) {
    fillEveryStore(engine.store());
    const Json before = everything();
    Json good = upload("a.json", R"({"version":3,"stores":{"classes":[{"id":1,"name":"From file"}]}})");
    // Each bad file is refused somewhere in upload: the name must end in lower-case .json, the
    // text must parse, and stores must be an object.
    const std::pair<std::string, std::string> bad[] = {
        {"BACKUP.JSON", "Select only the .json file"},
        {"backup.txt", "Select only the .json file"},
        {"b.json", "The file could not be parsed: "},
        {"c.json", "This is not a valid Sorvint backup file"},
    };
    const std::string texts[] = {"{}", "{}", "{\"version\":3,", "{\"version\":3,\"stores\":[]}"};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        try {
            upload(bad[i].first, texts[i]);
            // Reached only if no refusal was thrown.
            ADD_FAILURE() << bad[i].first;
        } catch (const RefusedError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(bad[i].second)) << e.what();
        }
    }
    EXPECT_EQ(everything(), before);
    Json events = Json::array();
    // The upload checked before the refusals can still be restored.
    Json end = follow(call("restoreRun", {good["uploadId"], "merge"}), events);
    EXPECT_EQ(end["state"], "done");
    EXPECT_EQ(engine.store().get("classes", 1)->at("name"), "From file");
    // The mode all and an unknown upload id are both refused at the call itself.
    EXPECT_THROW(call("restoreRun", {good["uploadId"], "all"}), RefusedError);
    EXPECT_THROW(call("restoreRun", {"no-such-upload", "merge"}), RefusedError);
}

TEST_F(BackupCommandsTest, AnExportThatCannotReadAStoreWritesNoFile) {
    fillEveryStore(engine.store());
    // With the marks table gone, an export that includes exams fails, and its error names the
    // store.
    engine.store().exec("DROP TABLE marks"); // a damaged store
    Json started = call("backupExportStart", {{"school", "exams", "fees"}});
    Json events = Json::array();
    Json end = follow(started["jobId"], events);
    EXPECT_EQ(end["state"], "failed");
    EXPECT_NE(end["error"].get<std::string>().find("marks"), std::string::npos) << end["error"];
    EXPECT_THROW(call("backupExportPiece", {started["jobId"], 0}), RefusedError);
    // An empty selection is refused outright.
    EXPECT_THROW(call("backupExportStart", {Json::array()}), RefusedError);
}

TEST_F(BackupCommandsTest, PiecesNeverCutACharacterInTwo) {
    // A profile larger than one piece, made of three-byte characters, one byte out of step.
    std::string name = "x";
    // The name grows past 5 MiB as one x followed by three-byte characters, 1 + 3k bytes long.
    while (name.size() < 5 * 1024 * 1024)
        name += "न";
    engine.store().add("school", {{"name", "s"}, {"motto", name}});
    Json started = call("backupExportStart", {{"school"}});
    Json events = Json::array();
    ASSERT_EQ(follow(started["jobId"], events)["state"], "done");
    std::string text = download(started["jobId"]);
    // Parsing succeeds and the motto matches only if the pieces join back into the exact bytes.
    EXPECT_EQ(Json::parse(text)["stores"]["school"][0]["motto"], name);
    // Left over work files go when the program starts again.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.str()) / "backup-work"));
}

// The check of an upload is kept for its restore only while the work file holds the bytes that were
// checked: a file changed since is read whole and checked again, so it restores whole or is refused.
TEST_F(BackupCommandsTest, AWorkFileChangedAfterItsCheckIsCheckedAgain) {
    fillEveryStore(engine.store());
    const auto fileWith = [](const std::string& name) {
        return R"({"version":3,"stores":{"classes":[{"id":1,"name":")" + name + R"("}]}})";
    };
    Json info = upload("a.json", fileWith("From A"));
    std::filesystem::path workFile;
    // The loop keeps the last entry; after one upload the folder holds that upload's work file.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(dir.str()) / "backup-work"))
        workFile = entry.path();
    ASSERT_FALSE(workFile.empty());
    struct Case {
        std::string bytes;
        std::string name;  // of class 1 after the restore
        std::string error; // or the start of the refusal
    };
    const Case cases[] = {
        {fileWith("From a"), "From a", ""},                            // the same size, one byte changed
        {fileWith("From\x01A"), "", "The file could not be parsed: "}, // the same size, no longer JSON
        {fileWith("From another file"), "From another file", ""},      // replaced by a longer one
        {fileWith("From A"), "From A", ""},                            // back as it was checked
        {"{\"version\":3,\"stores\":{\"classes\":[", "",
         "The file could not be parsed: "}, // cut short: refused
        {"{\"version\":0,\"stores\":{}}", "",
         "This is not a valid Sorvint backup file"}, // no longer a backup: refused
    };
    for (const auto& [bytes, name, error] : cases) {
        {
            // The file is rewritten in place and closed at the end of the block, before the
            // restore reads it.
            std::ofstream out(workFile, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // The snapshot taken before each run lets a refused restore be shown to have changed
        // nothing.
        const Json before = everything();
        Json events = Json::array();
        Json end = follow(call("restoreRun", {info["uploadId"], "merge"}), events);
        // An empty expected name marks a case that must fail with its refusal text and leave every
        // store as it was.
        if (name.empty()) {
            EXPECT_EQ(end["state"], "failed") << bytes;
            EXPECT_TRUE(end.value("error", std::string()).starts_with(error)) << end.dump();
            EXPECT_EQ(everything(), before) << bytes;
        } else {
            ASSERT_EQ(end["state"], "done") << bytes << end.dump();
            EXPECT_EQ(engine.store().get("classes", 1)->at("name"), name);
        }
    }
}

// While a restore runs, fee and transport collections are refused at once with the message the
// page shows (reads go on); none is answered "saved" and then wiped by the restore, its receipt
// number free to be issued again. The restore is held before it has touched the store, where a
// Replace All used to take away every collection saved meanwhile.
TEST_F(BackupCommandsTest, CollectionsDuringARestoreAreRefusedNeverLost) {
    // A class with a fee structure, one student on a route from month 3 of 2025, and an export of
    // all of it, uploaded for restoring.
    const Json cls = call("saveClass", {{{"name", "Class 3"}}});
    call("saveFeeStructure", {{{"classId", cls}, {"annualFee", 100000}}});
    const Json student = call("saveStudent", {{{"name", "Ravi"}, {"classId", cls}}});
    const Json route = call("saveRoute", {{{"name", "Route 1"}}});
    call("saveStudentTransport",
         {{{"studentId", student}, {"routeId", route}, {"fee", 400}, {"joinMonth", 3}, {"joinYear", 2025}}});
    const Json info = upload("Sorvint_Backup.json", exportAll());

    int round = 0;
    for (const char* mode : {"replace", "merge"}) {
        std::promise<void> started, release;
        // The hook runs as the restore starts and holds it until release is set, so the commands
        // below meet a restore that has not yet touched the store.
        engine.backupJobs().setRestoreStartHook([&] {
            started.set_value();
            release.get_future().wait();
        });
        const std::string job = call("restoreRun", {info["uploadId"], mode});
        // Waits until the restore is actually held before firing any command.
        started.get_future().wait();

        struct Fired {
            std::string command;
            Dispatcher::Answer answer;
        };
        std::vector<Fired> fired;
        for (int i = 0; i < 3; ++i, ++round) {
            // round runs on across both modes, so receipt numbers 0100 to 0105 and the transport
            // months never repeat.
            const std::string no = "0" + std::to_string(100 + round);
            const Json fee = {{{"studentId", student},
                               {"amount", 500},
                               {"receiptNo", std::string("RCP-") + no},
                               {"date", "2025-08-10"},
                               {"installment", 1},
                               {"mode", "Cash"}}};
            const Json transport = {{{"studentId", student},
                                     {"month", 4 + round},
                                     {"year", 2025},
                                     {"amount", 400},
                                     {"receiptNo", std::string("TR-") + no},
                                     {"date", "2025-08-10"},
                                     {"mode", "Cash"}}};
            for (const auto& [command, args] :
                 {std::pair("collectFee", fee), std::pair("collectTransportFee", transport)})
                fired.push_back({command, d.invokeWire(Json{{"command", command}, {"args", args}}.dump())});
        }
        // A read is answered while the restore is held.
        const auto read = d.invokeWire(R"({"command":"getAllPayments"})");
        EXPECT_EQ(read.status, 200) << read.body;
        release.set_value();
        Json events = Json::array();
        ASSERT_EQ(follow(job, events)["state"], "done") << mode;
        // The hook is cleared so that later restores are not held.
        engine.backupJobs().setRestoreStartHook({});

        const Json fees = call("getAllPayments", Json::array());
        const Json transports = call("getAllTransportPayments", Json::array());
        for (const auto& f : fired) {
            const Json body = Json::parse(f.answer.body);
            // A refused collection must be a 400 carrying kRestoreRunning and nothing else.
            if (f.answer.status != 200) {
                EXPECT_EQ(f.answer.status, 400) << f.answer.body;
                EXPECT_EQ(body, Json({{"error", kRestoreRunning}})) << mode;
                continue;
            }
            // Answered "saved": it must still be there, under its receipt number.
            const Json& saved = body["result"];
            const bool fee = f.command == "collectFee";
            // collectFee answers one id, collectTransportFee a list of ids.
            const Json ids = fee ? Json::array({saved["id"]}) : saved["ids"];
            const Json& stored = fee ? fees : transports;
            for (const auto& id : ids)
                EXPECT_TRUE(std::any_of(
                    stored.begin(), stored.end(),
                    [&](const Json& p) { return p["id"] == id && p["receiptNo"] == saved["receiptNo"]; }))
                    << mode << ": " << saved << " was answered saved and is gone";
        }
    }
    // Once the restore has ended, collections are taken again.
    const std::size_t before = call("getAllPayments", Json::array()).size();
    // With the restore done and the hook cleared, a new fee is saved and adds one payment.
    call("collectFee", {{{"studentId", student},
                         {"amount", 500},
                         {"receiptNo", "RCP-0900"},
                         {"date", "2025-08-10"},
                         {"installment", 1},
                         {"mode", "Cash"}}});
    EXPECT_EQ(call("getAllPayments", Json::array()).size(), before + 1);
}
