#include "api/dispatcher.h"
#include "api/folder_lock.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <vector>

using namespace sorvint;
namespace fs = std::filesystem;

// One engine owns a data folder at a time; a second one stops before it touches anything there,
// the first one's backup work files included.
TEST(EngineFolder, OneEngineOwnsADataFolderAtATime) {
    TempDir dir;
    auto first = std::make_unique<Engine>(dir.str());
    Dispatcher door(*first);
    registerAllCommands(door);
    const fs::path work = fs::path(dir.str()) / "backup-work" / "upload-kept.json";
    fs::create_directories(work.parent_path());
    std::ofstream(work) << "{}";
    try {
        Engine second(dir.str());
        ADD_FAILURE() << "a second engine opened the folder";
    } catch (const FolderInUse& e) {
        EXPECT_NE(std::string(e.what()).find("already open"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::exists(work));
    EXPECT_EQ(door.invokeWire(R"({"command":"saveClass","args":[{"name":"A"}]})").status, 200);
    first.reset();
    Engine again(dir.str()); // the lock goes with its owner
    EXPECT_EQ(again.store().count("classes"), 1);
}

// A store file found damaged at start: the engine opens it for reading only and storeInfo says
// so, with where the file is; writes through the door are refused and leave the file as it was.
TEST(EngineFolder, ADamagedStoreIsReportedAndNeverWritten) {
    TempDir dir;
    const std::string file = dir.file("SorvintSchoolDB.sqlite");
    {
        Engine engine(dir.str());
        engine.store().transaction([&] {
            for (int i = 0; i < 3000; ++i)
                engine.store().add("marks", {{"studentId", i}, {"note", std::string(200, 'm')}});
        });
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (std::size_t i = bytes.size() / 2 / 4096 * 4096, end = i + 3000; i < end; ++i)
        bytes[i] = '\x5A';
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    Engine engine(dir.str());
    Dispatcher door(engine);
    registerAllCommands(door);
    auto info = Json::parse(door.invokeWire(R"({"command":"storeInfo"})").body)["result"];
    EXPECT_EQ(info["damaged"], true);
    EXPECT_EQ(info["path"], file);
    EXPECT_NE(info["message"].get<std::string>().find(file), std::string::npos) << info;
    for (const char* request :
         {R"({"command":"saveClass","args":[{"name":"A"}]})", R"({"command":"resetAllStores"})",
          R"({"command":"restoreRun","args":["any","replace"]})"}) {
        auto answer = door.invokeWire(request);
        EXPECT_EQ(answer.status, 500) << request;
        EXPECT_NE(answer.body.find("damaged"), std::string::npos) << answer.body;
    }
    std::string after;
    {
        std::ifstream in(file, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(after == bytes) << "the damaged file was changed";

    TempDir sound;
    Engine fresh(sound.str());
    Dispatcher freshDoor(fresh);
    registerAllCommands(freshDoor);
    auto soundInfo = Json::parse(freshDoor.invokeWire(R"({"command":"storeInfo"})").body)["result"];
    EXPECT_EQ(soundInfo["damaged"], false);
    EXPECT_FALSE(soundInfo.contains("message"));
}

// A long write (here one held open with a record written and not yet committed) no longer holds up
// the reads of other windows: a read is answered while the write is still in progress, from the
// records as last committed. Before, every command waited for the one before it.
TEST(EngineReads, AReadIsAnsweredWhileAWriteIsInProgress) {
    TempDir dir;
    Engine engine(dir.str());
    Dispatcher door(engine);
    registerAllCommands(door);
    door.invoke("saveClass", {{{"name", "Class 1"}}});
    std::future<Json> read;
    bool answeredDuringWrite = false;
    door.addWrite("longWrite", [&](Engine& e, const Args&) {
        e.store().transaction([&] {
            e.store().add("classes", {{"name", "Class 2"}});
            read =
                std::async(std::launch::async, [&] { return door.invoke("getAllClasses", Json::array()); });
            // Generous: the read needs milliseconds; a read that waits for this write never comes.
            answeredDuringWrite = read.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
        });
        return Json(nullptr);
    });
    door.invoke("longWrite", Json::array());
    EXPECT_TRUE(answeredDuringWrite);
    const Json classes = read.get();
    ASSERT_EQ(classes.size(), 1u) << classes;
    EXPECT_EQ(classes[0]["name"], "Class 1");
    EXPECT_EQ(door.invoke("getAllClasses", Json::array()).size(), 2u);
}

// Reads keep lists and totals on their own connections; a write through the writing connection
// reaches the next read all the same, whichever connection it is served from.
TEST(EngineReads, WhatAReadKeepsFollowsEveryWrite) {
    TempDir dir;
    Engine engine(dir.str());
    Dispatcher door(engine);
    registerAllCommands(door);
    const Json cls = door.invoke("saveClass", {{{"name", "Class 3"}}});
    door.invoke("saveFeeStructure", {{{"classId", cls}, {"annualFee", 10000}}});
    const Json ravi = door.invoke("saveStudent", {{{"name", "Ravi"}, {"classId", cls}}});
    // Several reads at once, so that more than one read connection keeps the values.
    auto readBoth = [&] {
        std::vector<std::future<std::pair<std::size_t, Json>>> reads;
        for (int i = 0; i < 4; ++i)
            reads.push_back(std::async(std::launch::async, [&] {
                return std::pair(door.invoke("getAllStudents", Json::array()).size(),
                                 door.invoke("getCollectState", Json::array({ravi}))["remainingText"]);
            }));
        std::vector<std::pair<std::size_t, Json>> out;
        for (auto& r : reads)
            out.push_back(r.get());
        return out;
    };
    for (const auto& [students, remaining] : readBoth()) {
        EXPECT_EQ(students, 1u);
        EXPECT_EQ(remaining, "₹10,000");
    }
    door.invoke("saveStudent", {{{"name", "Asha"}, {"classId", cls}}});
    door.invoke("collectFee", {{{"studentId", ravi},
                                {"amount", 2500},
                                {"receiptNo", "RCP-0001"},
                                {"date", "2025-08-10"},
                                {"installment", 1},
                                {"mode", "Cash"}}});
    for (const auto& [students, remaining] : readBoth()) {
        EXPECT_EQ(students, 2u);
        EXPECT_EQ(remaining, "₹7,500");
    }
}
