/*
 * Tests the daily snapshot and the second folder. takeDailySnapshot is given the day by the caller
 * and takes at most one daily snapshot for that day. Its rotation then keeps the last week plus
 * one snapshot per earlier month. The SecondFolder setting lives in its own JSON file. It copies
 * each day's snapshot into a "Sorvint School snapshots" subfolder, and its status reports when the
 * last copy was made, how many days ago that was, any warning and any current problem. The fixture
 * gives each test a fresh live store, snapshot folder and setting file.
 */
#include "common/errors.h"
#include "school_fixture.h"
#include "store/daily_snapshot.h"
#include "store/snapshots.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace sorvint;
namespace fs = std::filesystem;

namespace {

// Dereferences the parse result unchecked, so only valid day texts may be passed.
CalendarDay day(const char* text) {
    return *CalendarDay::parse(text);
}

// The machine's moment never decides the day: a moment far from every day used below.
std::chrono::system_clock::time_point moment(const CalendarDay& d, int hour = 3) {
    // Midnight UTC of the day plus hour hours. With the default, 2026-12-16 becomes 03:00 UTC that
    // day, away from any day boundary.
    return std::chrono::system_clock::time_point(
        std::chrono::hours(24 * daysFromCivil(d.year, d.month, d.day) + hour));
}

// Reduces a listing to "day kind" strings, so comparisons ignore order and file names.
std::set<std::string> days(const std::vector<SnapshotEntry>& list) {
    std::set<std::string> out;
    for (const auto& e : list)
        out.insert(e.day.text() + " " + e.kind);
    return out;
}

struct DailyTest : ::testing::Test {
    TempDir dir;
    RecordStore live{dir.file("live.sqlite")};
    std::string snapshots = dir.file("snapshots");
    SecondFolder second{dir.file("second-folder.json")};
    // The same day feeds both the day argument and the moment.
    DailyOutcome run(const char* today) {
        return takeDailySnapshot(live, snapshots, second, day(today), moment(day(today)));
    }
};

} // namespace

TEST_F(DailyTest, OneDailySnapshotADayWhateverHappensBesideIt) {
    fillEveryStore(live);
    // A before-step snapshot at 01:00 on the 16th must not count as that day's daily snapshot.
    takeSnapshot(live, snapshots, {kSnapshotBeforeStep, "Before full reset", {}},
                 moment(day("2026-12-16"), 1));
    struct Step {
        const char* today;
        bool taken;
    };
    // A snapshot before a risky step is not the day's; the page's day decides, not the moment.
    const Step steps[] = {{"2026-12-16", true},
                          {"2026-12-16", false},
                          {"2026-12-17", true},
                          {"2026-12-17", false},
                          {"2026-12-19", true}};
    // A repeat on the same day takes nothing but still returns a name, that of the existing daily
    // snapshot.
    for (const auto& s : steps) {
        const auto got = run(s.today);
        EXPECT_EQ(got.taken, s.taken) << s.today;
        EXPECT_FALSE(got.name.empty()) << s.today;
    }
    const auto list = listSnapshots(snapshots);
    EXPECT_EQ(days(list), (std::set<std::string>{"2026-12-16 before", "2026-12-16 daily", "2026-12-17 daily",
                                                 "2026-12-19 daily"}));
    for (const auto& e : list)
        if (e.kind == kSnapshotDaily) {
            EXPECT_EQ(e.why, "Daily");
            // fillEveryStore puts two students in the store, and each daily snapshot records that
            // count.
            EXPECT_EQ(e.counts["students"], 2);
        }
}

TEST_F(DailyTest, AYearOfPageStartsKeepsTheLastWeekAndOneAMonth) {
    // Page starts on the 1st, the 15th and the last day of each month for a year, then every day of
    // the last fortnight.
    std::vector<CalendarDay> starts;
    for (int i = 0; i < 13; ++i) {
        // Starting at month 11 of 2026: i=0 gives 2026-11, i=2 gives 2027-01, and i=12 gives
        // 2027-11.
        const int y = 2026 + (10 + i) / 12, m = (10 + i) % 12 + 1;
        for (int d : {1, 15, daysInMonth(y, m)})
            starts.push_back({y, m, d});
    }
    for (int d = 1; d <= 16; ++d)
        starts.push_back({2027, 12, d});
    for (const auto& d : starts)
        takeDailySnapshot(live, snapshots, second, d, moment(d));
    // Only 10–16 December 2027 and the last day of each month from January to November 2027
    // survive. Both 2026 months and 1–9 December are pruned.
    std::set<std::string> expected;
    for (int dd = 10; dd <= 16; ++dd)
        expected.insert("2027-12-" + std::to_string(dd) + " daily");
    for (int m = 1; m <= 11; ++m)
        expected.insert(CalendarDay{2027, m, daysInMonth(2027, m)}.text() + " daily");
    EXPECT_EQ(days(listSnapshots(snapshots)), expected);
}

TEST_F(DailyTest, TheSecondFolderGetsEachDaysCopyOrSaysWhyNot) {
    TempDir usb;
    second.set(usb.str());
    const fs::path sub = fs::path(usb.str()) / "Sorvint School snapshots";

    // Present: the day's snapshot is copied there.
    auto got = run("2026-12-16");
    EXPECT_TRUE(got.copied);
    EXPECT_TRUE(fs::exists(sub / got.name));
    EXPECT_EQ(days(listSnapshots(sub.string())), (std::set<std::string>{"2026-12-16 daily"}));
    auto s = second.status(day("2026-12-16"));
    EXPECT_EQ(s["daysAgo"], 0);
    EXPECT_TRUE(s["problem"].is_null());
    EXPECT_FALSE(s["lastCopyAt"].is_null());

    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* why;
    };
    // Each case spoils the folder in its own way, and the problem text must contain the given
    // phrase.
    const Case cases[] = {
        {"drive taken away", [&] { fs::remove_all(usb.str()); }, "is not there"},
        {"subfolder cannot be made",
         [&] {
             fs::create_directories(usb.str());
             std::ofstream(sub.string()) << "a file where the folder goes";
         },
         "cannot be written"},
    };
    const char* today[] = {"2026-12-17", "2026-12-18"};
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        // The spoils build on each other: the second case recreates the folder the first case
        // removed.
        c.spoil();
        got = run(today[i]);
        EXPECT_TRUE(got.taken) << c.name;
        EXPECT_FALSE(got.copied) << c.name;
        // The day's snapshot stays in the data folder.
        EXPECT_TRUE(fs::exists(fs::path(snapshots) / got.name)) << c.name;
        s = second.status(day(today[i]));
        ASSERT_TRUE(s["problem"].is_string()) << c.name;
        EXPECT_NE(s["problem"].get<std::string>().find(c.why), std::string::npos) << s["problem"];
        // daysAgo counts from the last good copy on the 16th, giving 1 on the 17th and 2 on the
        // 18th.
        EXPECT_EQ(s["daysAgo"], i + 1) << c.name;
        EXPECT_EQ(s["folder"], usb.str()) << c.name;
    }

    // Back the same day: the next page start copies the day's snapshot it already has.
    fs::remove_all(usb.str());
    fs::create_directories(usb.str());
    got = run("2026-12-18");
    EXPECT_FALSE(got.taken);
    EXPECT_TRUE(got.copied);
    EXPECT_TRUE(fs::exists(sub / got.name));
    s = second.status(day("2026-12-18"));
    EXPECT_TRUE(s["problem"].is_null());
    EXPECT_EQ(s["daysAgo"], 0);
}

TEST_F(DailyTest, TheSecondFolderKeepsTheSameRotation) {
    TempDir usb;
    second.set(usb.str());
    // After these runs, both folders must hold the same set: 5 October gives way to 30 October,
    // while 1 and 8 December fall outside the week ending on the 16th.
    for (const char* d :
         {"2026-10-05", "2026-10-30", "2026-11-20", "2026-12-01", "2026-12-08", "2026-12-10", "2026-12-16"})
        run(d);
    const auto there = listSnapshots((fs::path(usb.str()) / "Sorvint School snapshots").string());
    EXPECT_EQ(days(there), days(listSnapshots(snapshots)));
    EXPECT_EQ(days(there), (std::set<std::string>{"2026-10-30 daily", "2026-11-20 daily", "2026-12-10 daily",
                                                  "2026-12-16 daily"}));
}

TEST(SecondFolder, OnlyAnAbsolutePathOfAFolderThatExistsIsTaken) {
    TempDir dir;
    SecondFolder second(dir.file("second-folder.json"));
    std::ofstream(dir.file("a-file")) << "x";
    struct Case {
        std::string path;
        const char* refusal;
    };
    const Case refused[] = {
        {"relative/usb", "Give the second folder as a full path"},
        {dir.file("gone"), "does not exist"},
        {dir.file("a-file"), "is not a folder"},
    };
    // A valid folder is set first, so each refusal can be shown to leave it in place.
    second.set(dir.str());
    for (const auto& c : refused) {
        try {
            second.set(c.path);
            ADD_FAILURE() << c.path << " was taken";
        } catch (const RefusedError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        EXPECT_EQ(second.state().folder, dir.str()) << "a refused path leaves the setting: " << c.path;
    }
    // An empty path is accepted and clears the setting, after which status holds only nulls and an
    // empty folder.
    second.set("");
    EXPECT_EQ(second.status(day("2026-12-16")), (Json{{"folder", ""},
                                                      {"lastCopyAt", nullptr},
                                                      {"daysAgo", nullptr},
                                                      {"warning", nullptr},
                                                      {"problem", nullptr}}));
}

TEST(SecondFolder, WarnsOnlyAfterAWeekWithoutACopy) {
    TempDir dir, usb;
    // The snapshot folder is created here, because this test has no fixture.
    fs::create_directories(dir.file("snapshots"));
    RecordStore live(dir.file("live.sqlite"));
    SecondFolder second(dir.file("second-folder.json"));
    second.set(usb.str());
    const auto snap = takeSnapshot(live, dir.file("snapshots"), {kSnapshotDaily, "Daily", day("2026-12-01")},
                                   moment(day("2026-12-01")));
    ASSERT_TRUE(
        second.copyIn(dir.file("snapshots/" + snap.name), day("2026-12-01"), moment(day("2026-12-01"))));
    struct Case {
        const char* today;
        long long daysAgo;
        Json warning;
    };
    // The warning appears only once more than seven days have passed: 7 days gives none, 8 gives
    // one. From 1 December to 10 January is 30 + 10 = 40 days.
    const Case cases[] = {{"2026-12-01", 0, nullptr},
                          {"2026-12-08", 7, nullptr},
                          {"2026-12-09", 8, "Last copy to the second folder: 8 days ago"},
                          {"2027-01-10", 40, "Last copy to the second folder: 40 days ago"}};
    for (const auto& c : cases) {
        const Json s = second.status(day(c.today));
        EXPECT_EQ(s["daysAgo"], c.daysAgo) << c.today;
        EXPECT_EQ(s["warning"], c.warning) << c.today;
    }
}
