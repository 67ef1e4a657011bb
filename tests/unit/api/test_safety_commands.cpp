#include "api/housekeeping.h"
#include "door_fixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace sorvint;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// The machine's moment is a day away from the page's (the page's day decides); a minute passes at
// each reading.
Clock fixedClock() {
    auto minute = std::make_shared<std::atomic<int>>(0);
    return [minute] { return sys_days{2026y / December / 15} + hours(23) + minutes((*minute)++); };
}

} // namespace

class SafetyCommandsTest : public DoorTest {
  protected:
    SafetyCommandsTest() : DoorTest(fixedClock()) {}
    // The page never waits for the day's run; a test does, to look at what it left.
    Json daily(const std::string& today) {
        Json got = result("takeDailySnapshot", {today});
        engine.housekeeping().wait();
        return got;
    }
};

TEST_F(SafetyCommandsTest, TheDaysSnapshotIsTakenOnceADayInTheBackgroundAndListed) {
    result("saveClass", {{{"name", "Class 5"}}});
    result("saveStudent", {{{"name", "Asha Verma"}, {"classId", 1}}});
    EXPECT_EQ(daily("2026-12-16"), (Json{{"taken", true}}));
    EXPECT_EQ(daily("2026-12-16"), (Json{{"taken", false}}));
    EXPECT_EQ(daily("2026-12-17"), (Json{{"taken", true}}));
    const Json list = result("listSnapshots");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["day"], "2026-12-17");
    EXPECT_EQ(list[1]["day"], "2026-12-16");
    for (const auto& e : list) {
        EXPECT_EQ(e["kind"], "daily");
        EXPECT_EQ(e["why"], "Daily");
        EXPECT_EQ(e["counts"], (Json{{"students", 1}, {"classes", 1}, {"feePayments", 0}, {"marks", 0}}));
        EXPECT_GT(e["size"].get<long long>(), 0);
    }
    // None of these commands writes the records: each runs beside the writes.
    for (const char* name : {"listSnapshots", "takeDailySnapshot", "secondFolderStatus", "setSecondFolder"})
        EXPECT_EQ(door.access(name), Access::Read) << name;
    EXPECT_NE(refusal("takeDailySnapshot", {"16/12/2026"}), "");
}

TEST_F(SafetyCommandsTest, ASecondFolderSetGetsTheDaysCopyAndSaysWhenItCannot) {
    daily("2026-12-16");
    TempDir usb;
    EXPECT_NE(refusal("setSecondFolder", {"usb", "2026-12-16"}).find("full path"), std::string::npos);
    EXPECT_EQ(result("secondFolderStatus", {"2026-12-16"})["folder"], "");

    Json s = result("setSecondFolder", {usb.str(), "2026-12-16"});
    EXPECT_EQ(s["folder"], usb.str());
    engine.housekeeping().wait(); // the day's copy follows the setting
    const std::string name = result("listSnapshots")[0]["name"];
    EXPECT_TRUE(fs::exists(fs::path(usb.str()) / "Sorvint School snapshots" / name));
    s = result("secondFolderStatus", {"2026-12-16"});
    EXPECT_EQ(s["daysAgo"], 0);
    EXPECT_TRUE(s["problem"].is_null());

    // The drive is gone for nine days.
    fs::remove_all(usb.str());
    EXPECT_EQ(daily("2026-12-25"), (Json{{"taken", true}}));
    s = result("secondFolderStatus", {"2026-12-25"});
    EXPECT_EQ(s["warning"], "Last copy to the second folder: 9 days ago");
    ASSERT_TRUE(s["problem"].is_string());
    EXPECT_NE(s["problem"].get<std::string>().find("is not there"), std::string::npos) << s["problem"];
    // The day's snapshot is kept all the same (the 16th's goes by the rotation: a newer one of
    // December stays).
    const Json list = result("listSnapshots");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["day"], "2026-12-25");

    // Cleared: nothing to say.
    s = result("setSecondFolder", {"", "2026-12-25"});
    EXPECT_TRUE(s["warning"].is_null());
    EXPECT_TRUE(s["problem"].is_null());
}

TEST_F(SafetyCommandsTest, ADaysSnapshotThatCannotBeTakenIsSaid) {
    std::ofstream(fs::path(dir.str()) / "snapshots") << "a file where the folder goes";
    daily("2026-12-16");
    const Json s = result("secondFolderStatus", {"2026-12-16"});
    ASSERT_TRUE(s["snapshotProblem"].is_string()) << s;
    EXPECT_NE(s["snapshotProblem"].get<std::string>().find("snapshots folder"), std::string::npos)
        << s["snapshotProblem"];
}
