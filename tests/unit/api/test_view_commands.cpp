#include "api/dispatcher.h"
#include "api/photo_route.h"
#include "store/backup_jobs.h"
#include "store/snapshots.h"
#include "store/statement.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace sorvint;
namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The live file as it lies on disk: the store and its log.
std::string liveBytes(const TempDir& dir) {
    return fileBytes(dir.file("SorvintSchoolDB.sqlite")) + "|" +
           fileBytes(dir.file("SorvintSchoolDB.sqlite-wal"));
}

const char* kPhoto = "data:image/png;base64,iVBORw0KGgo=";

struct Door {
    TempDir dir;
    Engine engine{dir.str(),
                  [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1797397386)); }};
    Dispatcher door{engine};
    Door() { registerAllCommands(door); }

    Json call(const std::string& command, Json args = Json::array()) { return door.invoke(command, args); }
    // The error text of a request that must be refused (status 400).
    std::string refusal(const std::string& command, Json args = Json::array()) {
        auto answer = door.invokeWire(Json{{"command", command}, {"args", args}}.dump());
        EXPECT_EQ(answer.status, 400) << command << ": " << answer.body;
        return Json::parse(answer.body).value("error", "");
    }
    std::vector<std::string> classNames() {
        std::vector<std::string> out;
        for (const auto& c : call("getAllClasses"))
            out.push_back(c["name"]);
        return out;
    }
    std::string upload(const std::string& fileName, const std::string& text) {
        std::string id = call("restoreUploadBegin", {fileName, text.size()});
        call("restoreUploadChunk", {id, text});
        call("restoreUploadFinish", {id});
        return id;
    }
};

// 16/12/2026 05:03:06 UTC: 10:33 in India.
const auto kSnapshotAt = std::chrono::system_clock::time_point(std::chrono::seconds(1797397386));

} // namespace

// While a snapshot is looked at, every command registered as a write is refused with the copy's
// name, whatever its arguments; the reads see the copy (records, photos, documents, storeInfo);
// the live file keeps every byte; and closing the copy brings back the live records and writing.
TEST(ReadOnlyView, ASnapshotIsReadWhileEveryWriteIsRefusedAndTheLiveFileIsUntouched) {
    Door d;
    const auto classId = d.call("saveClass", {{{"name", "Class 5"}}});
    const auto studentId =
        d.engine.store().add("students", {{"name", "Asha Verma"}, {"classId", classId}, {"photo", kPhoto}});
    const SnapshotEntry snap = takeSnapshot(d.engine.store(), d.engine.snapshotsDir(),
                                            {kSnapshotDaily, "Daily", std::nullopt}, kSnapshotAt);
    d.call("saveClass", {{{"name", "Class 6"}}});
    d.engine.store().put("students", {{"id", studentId}, {"name", "Asha Later"}, {"classId", classId}});
    const std::string before = liveBytes(d.dir);

    const Json opened = d.call("openSnapshotReadOnly", {snap.name, 330});
    const std::string label = "snapshot of 16/12/2026 10:33, Daily";
    EXPECT_EQ(opened["label"], label);
    EXPECT_EQ(d.call("storeInfo")["copy"], (Json{{"label", label}, {"kind", "snapshot"}}));

    // Reads: the copy's records, its photos and its documents.
    EXPECT_EQ(d.classNames(), std::vector<std::string>{"Class 5"});
    EXPECT_EQ(d.call("getStudent", {studentId})["name"], "Asha Verma");
    auto photo = studentPhotoImage(d.engine, studentId);
    ASSERT_TRUE(photo.has_value()) << "the copy's photo is served";
    EXPECT_EQ(photo->mimeType, "image/png");
    EXPECT_NE(d.call("getStudentRegister").dump().find("Asha Verma"), std::string::npos);

    // Writes: every one, with no arguments and with arguments that would otherwise be taken.
    const std::string refused =
        "This is a read-only copy (" + label + "); go back to the live records to change anything";
    std::size_t writes = 0;
    for (const auto& name : d.door.names()) {
        if (d.door.access(name) != Access::Write)
            continue;
        ++writes;
        EXPECT_EQ(d.refusal(name), refused) << name;
    }
    EXPECT_GT(writes, 40u);
    const std::pair<const char*, Json> taken[] = {
        {"saveClass", Json::array({Json{{"name", "Class 7"}}})},
        {"saveStudent", Json::array({Json{{"id", studentId}, {"name", "Changed"}}})},
        {"deleteClassCascade", Json::array({classId})},
        {"deleteStudentCascade", Json::array({studentId})},
        {"resetAllStores", Json::array()},
        {"dbClear", Json::array({"students"})},
        {"saveSchoolInfo", Json::array({Json{{"name", "Other School"}}})},
        {"promoteStudents", Json::array({classId, classId, Json::array({studentId}), "2026-27"})},
    };
    for (const auto& [name, args] : taken)
        EXPECT_EQ(d.refusal(name, args), refused) << name;
    EXPECT_EQ(liveBytes(d.dir), before) << "the live file was written while a copy was open";
    // The program's own work on the live records (the daily snapshot) still reads them.
    EXPECT_EQ(d.engine.reading([&] {
        EXPECT_EQ(d.engine.store().count("classes"), 1);
        return d.engine.readingLive([&] { return d.engine.store().count("classes"); });
    }),
              2);

    d.call("closeReadOnlyCopy");
    EXPECT_EQ(d.call("storeInfo")["copy"], nullptr);
    EXPECT_EQ(liveBytes(d.dir), before);
    EXPECT_EQ(d.classNames(), (std::vector<std::string>{"Class 5", "Class 6"}));
    EXPECT_EQ(d.call("getStudent", {studentId})["name"], "Asha Later");
    d.call("saveClass", {{{"name", "Class 7"}}});
    EXPECT_EQ(d.engine.store().count("classes"), 3);
}

// Only a snapshot the folder lists opens; the label says UTC when the page gives no zone; the
// snapshot exports as a backup file of every store, with its records, not the live ones.
TEST(ReadOnlyView, SnapshotsOpenByTheirListedNameAndExportAsBackupFiles) {
    Door d;
    d.call("saveClass", {{{"name", "Class 5"}}});
    const SnapshotEntry snap =
        takeSnapshot(d.engine.store(), d.engine.snapshotsDir(),
                     {kSnapshotBeforeStep, "Before full reset", std::nullopt}, kSnapshotAt);
    d.call("saveClass", {{{"name", "Class 6"}}});
    for (const std::string& name : std::vector<std::string>{
             "../SorvintSchoolDB.sqlite", "SorvintSchoolDB.sqlite", snap.name + ".part", ""})
        EXPECT_EQ(d.refusal("openSnapshotReadOnly", {name}), "There is no snapshot named " + name);
    EXPECT_EQ(d.call("storeInfo")["copy"], nullptr);
    EXPECT_EQ(d.call("openSnapshotReadOnly", {snap.name})["label"],
              "snapshot of 16/12/2026 05:03 UTC, Before full reset");

    const Json started = d.call("snapshotExportStart", {snap.name});
    EXPECT_EQ(started["stores"].size(), storeSchema().size());
    Json status;
    do // the export runs on its own thread; its end is awaited by asking, as the page does
        status = d.call("backupJobStatus", {started["jobId"], 0});
    while (status["state"] == "running");
    ASSERT_EQ(status["state"], "done") << status;
    EXPECT_EQ(status["result"]["fileName"], "Sorvint_Backup_Sorvint_2026-12-16.json");
    const Json file = Json::parse(fileBytes(d.engine.backupJobs().exportFile(started["jobId"]).path));
    EXPECT_EQ(file["exportedAt"], "2026-12-16T05:03:06.000Z");
    ASSERT_EQ(file["stores"]["classes"].size(), 1u);
    EXPECT_EQ(file["stores"]["classes"][0]["name"], "Class 5");
    EXPECT_EQ(d.refusal("snapshotExportStart", {"nothing.sqlite"}),
              "There is no snapshot named nothing.sqlite");
}

// A snapshot kept from an earlier version of the program (a store and an index that came later are
// missing) is looked at through a work copy brought up to today's layout: every store reads, the
// snapshot keeps its bytes, and the work copy goes when the copy is closed.
TEST(ReadOnlyView, ASnapshotOfAnEarlierVersionOpensBroughtUpToDateAndLeftAsItWas) {
    Door d;
    d.call("saveClass", {{{"name", "Class 5"}}});
    // An action the live records can undo, kept in the snapshot's file too: no undo is offered
    // while the copy is looked at, and the live one comes back with the way back.
    const std::int64_t gone = d.call("saveClass", {{{"name", "Class 4"}}});
    d.call("deleteClassCascade", {gone});
    const SnapshotEntry snap = takeSnapshot(d.engine.store(), d.engine.snapshotsDir(),
                                            {kSnapshotDaily, "Daily", std::nullopt}, kSnapshotAt);
    const fs::path file = fs::path(d.engine.snapshotsDir()) / snap.name;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        for (const char* sql :
             {"DROP TABLE \"receipts\"", "DROP INDEX \"marks.by_student\"", "PRAGMA user_version=5"})
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    const std::string kept = fileBytes(file);
    d.call("openSnapshotReadOnly", {snap.name, 330});
    EXPECT_EQ(d.call("dbGetAll", {"receipts"}), Json::array());
    EXPECT_EQ(d.call("getMarksByStudent", {1}), Json::array());
    EXPECT_EQ(d.classNames(), std::vector<std::string>{"Class 5"});
    EXPECT_EQ(d.call("lastAction"), nullptr);
    d.call("closeReadOnlyCopy");
    EXPECT_EQ(d.call("lastAction")["what"], "Class 4 deleted");
    EXPECT_EQ(fileBytes(file), kept);
    EXPECT_FALSE(fs::exists(fs::path(d.engine.dataDir()) / "view-work") &&
                 !fs::is_empty(fs::path(d.engine.dataDir()) / "view-work"));
}

// A backup file chosen by the clerk opens as a copy through the restore's upload: its records are
// read, writes are refused naming the file, the live records stay as they are, and its work store
// goes when the copy is closed. A file the restore would refuse is refused with the same message.
TEST(ReadOnlyView, ABackupFileOpensAsACopyAndLeavesNoWorkFileBehind) {
    Door d;
    d.call("saveClass", {{{"name", "Live Class"}}});
    const std::string backup = R"({"version":3,"stores":{"classes":[{"id":4,"name":"Backup Class"}],)"
                               R"("students":[{"id":9,"name":"Ravi Kumar","classId":4,"photo":")" +
                               std::string(kPhoto) + R"("}]}})";
    const std::string before = liveBytes(d.dir);
    const std::string id = d.upload("school-2025.json", backup);
    const Json opened = d.call("openBackupReadOnly", {id});
    EXPECT_EQ(opened["label"], "backup file school-2025.json");
    EXPECT_EQ(d.call("storeInfo")["copy"],
              (Json{{"label", "backup file school-2025.json"}, {"kind", "backup"}}));
    EXPECT_EQ(d.classNames(), std::vector<std::string>{"Backup Class"});
    EXPECT_EQ(d.call("getStudent", {9})["name"], "Ravi Kumar");
    EXPECT_TRUE(studentPhotoImage(d.engine, 9).has_value());
    EXPECT_EQ(
        d.refusal("restoreRun", {id, "replace"}),
        "This is a read-only copy (backup file school-2025.json); go back to the live records to change "
        "anything");
    const fs::path work = fs::path(d.dir.str()) / "view-work";
    EXPECT_EQ(std::distance(fs::directory_iterator(work), {}), 1);
    EXPECT_EQ(liveBytes(d.dir), before);

    // Refused files: the same words as a refused restore, and the copy stays as it was.
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {"{\"stores\":{}}", "This is not a valid Sorvint backup file"},
             {"not json at all", "The file could not be parsed: "},
         }) {
        std::string bad = d.call("restoreUploadBegin", {"other.json", text.size()});
        d.call("restoreUploadChunk", {bad, text});
        EXPECT_TRUE(d.refusal("restoreUploadFinish", {bad}).starts_with(message)) << text;
        EXPECT_EQ(d.refusal("openBackupReadOnly", {bad}),
                  "The backup file is no longer loaded: choose it again");
    }
    EXPECT_EQ(d.call("storeInfo")["copy"]["label"], "backup file school-2025.json");

    d.call("closeReadOnlyCopy");
    EXPECT_EQ(std::distance(fs::directory_iterator(work), {}), 0) << "the work store is removed";
    EXPECT_EQ(d.classNames(), std::vector<std::string>{"Live Class"});
    EXPECT_EQ(liveBytes(d.dir), before);
}

// A crash while a backup file is looked at leaves its work store behind; the next start removes
// it and opens on the live records.
TEST(ReadOnlyView, WorkStoresLeftByACrashGoAtTheNextStart) {
    TempDir dir;
    const fs::path left = fs::path(dir.str()) / "view-work" / "backup-left.sqlite";
    fs::create_directories(left.parent_path());
    std::ofstream(left) << "left by a crash";
    Engine engine(dir.str());
    EXPECT_FALSE(fs::exists(left));
    Dispatcher door(engine);
    registerAllCommands(door);
    EXPECT_EQ(door.invoke("storeInfo", Json::array())["copy"], nullptr);
}
