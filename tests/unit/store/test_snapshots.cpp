/*
 * Tests snapshot copies of a live store. It covers which dated copies rotation drops, and taking a
 * copy and listing it with its reason, day and counts. It also covers restoring a copy into the
 * live store, refusing names that are not listed copies, and the order of copies taken at one
 * moment. Helpers build time points and list entries for a calendar day, and read every store as
 * its stored text, so a restore is checked byte for byte.
 */
#include "common/errors.h"
#include "school_fixture.h"
#include "store/snapshots.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace sorvint;

namespace {

// The time point for an hour of a UTC calendar day: 24 times daysFromCivil's day count, plus the
// hour.
std::chrono::system_clock::time_point moment(int y, int m, int d, int hour = 9) {
    return std::chrono::system_clock::time_point(std::chrono::hours(24 * daysFromCivil(y, m, d) + hour));
}

// Builds a list entry by hand for rotation tests, with at as matching ISO-8601 text: {2026, 5, 3}
// at hour 9 gives 2026-05-03T09:00:00.000Z.
SnapshotEntry entry(const std::string& name, CalendarDay day, const std::string& kind = kSnapshotDaily,
                    int hour = 9) {
    SnapshotEntry e;
    e.name = name;
    e.day = day;
    e.kind = kind;
    char at[32];
    std::snprintf(at, sizeof at, "%04d-%02d-%02dT%02d:00:00.000Z", day.year, day.month, day.day, hour);
    e.at = at;
    return e;
}

// Every record of every store as its stored text, by store.
std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> everything(RecordStore& s) {
    // Stores with no records get no key, so an emptied store compares equal to one never filled.
    std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> all;
    for (const auto& def : storeSchema())
        s.forEachRaw(def.name, [&](std::int64_t id, std::string_view text) {
            all[def.name].emplace_back(id, std::string(text));
        });
    return all;
}

} // namespace

TEST(SnapshotRotation, KeepsAWeekThenAMonthEachForAYearAndYearStartsForGood) {
    const CalendarDay today{2026, 12, 16};
    const std::vector<SnapshotEntry> entries = {
        entry("today", {2026, 12, 16}),
        entry("six days ago", {2026, 12, 10}),
        entry("seven days ago", {2026, 12, 9}), // newest left of December once the week is kept
        entry("eight days ago", {2026, 12, 8}), // an older one of the same month goes
        entry("November early", {2026, 11, 2}), // goes: a later one of November stays
        entry("November late", {2026, 11, 28}), // the newest of November
        entry("November late, earlier", {2026, 11, 28}, kSnapshotBeforeStep, 8),
        entry("January this year", {2026, 1, 31}),   // 11 months back: stays
        entry("December last year", {2025, 12, 31}), // 12 months back: goes
        entry("year start long ago", {2020, 4, 1}, kSnapshotYearStart),
        entry("before a step in May", {2026, 5, 3}, kSnapshotBeforeStep),
    };
    // With today 2026-12-16, copies up to six days old stay. Beyond that, the newest copy of a
    // month stays for up to 11 months back, and the copy 12 months back goes. Year-start copies
    // stay however old. Before-step copies rotate like daily ones: May's stays, and the earlier
    // copy sharing 28 November goes.
    const auto dropped = snapshotsToDrop(entries, today);
    const std::set<std::string> got(dropped.begin(), dropped.end());
    EXPECT_EQ(got, (std::set<std::string>{"seven days ago", "eight days ago", "November early",
                                          "November late, earlier", "December last year"}));
}

TEST(Snapshots, ACopyListsWithItsCountsAndRestoresEveryStoreKeepingTheNumbering) {
    TempDir dir;
    RecordStore live(dir.file("live.sqlite"));
    fillEveryStore(live);
    const auto before = everything(live);
    const std::string folder = dir.file("snapshots");

    // The why text comes back in the listing; the empty day is filled from the moment, as the
    // listed 2026-12-16 shows.
    const auto taken = takeSnapshot(live, folder, {kSnapshotBeforeStep, "Before deleting Class 1", {}},
                                    moment(2026, 12, 16));
    const auto list = listSnapshots(folder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, taken.name);
    EXPECT_EQ(list[0].why, "Before deleting Class 1");
    EXPECT_EQ(list[0].day, (CalendarDay{2026, 12, 16}));
    EXPECT_EQ(list[0].counts, (Json{{"students", 2}, {"classes", 1}, {"feePayments", 1}, {"marks", 1}}));
    EXPECT_GT(list[0].size, 0u);

    // Changes after the copy: one record more, one gone, one changed.
    const auto added = live.add("students", {{"name", "New"}, {"classId", 1}});
    live.remove("classes", 1);
    live.put("students", {{"id", 3}, {"name", "Asha changed"}});

    // The restore puts back every store's text, but nextId stays past the added id so it is not
    // handed out again.
    restoreSnapshotInto(live, snapshotPath(folder, taken.name));
    EXPECT_EQ(everything(live), before);
    // The id given after the copy is never given again.
    EXPECT_GT(live.nextId("students"), added);
}

TEST(Snapshots, NamesOutsideTheListAndWorkFilesAreNotSnapshots) {
    TempDir dir;
    RecordStore live(dir.file("live.sqlite"));
    const std::string folder = dir.file("snapshots");
    takeSnapshot(live, folder, {kSnapshotDaily, "Daily", CalendarDay{2026, 12, 16}}, moment(2026, 12, 16));
    // A copy cut short by a crash, and a stranger's file.
    std::ofstream(folder + "/20261216-100000-000-daily.sqlite.part") << "half";
    std::ofstream(folder + "/notes.sqlite") << "not a database";
    EXPECT_EQ(listSnapshots(folder).size(), 1u);
    // snapshotPath accepts only names the listing would show, so a path out of the folder, an
    // unlisted file, a work file and an empty name all throw RefusedError.
    for (const std::string name :
         {"../live.sqlite", "notes.sqlite", "20261216-100000-000-daily.sqlite.part", ""})
        EXPECT_THROW(snapshotPath(folder, name), RefusedError) << name;
}

TEST(Snapshots, CopiesTakenAtTheSameMomentListTheLaterOneFirst) {
    TempDir dir;
    RecordStore live(dir.file("live.sqlite"));
    const std::string folder = dir.file("snapshots");
    std::vector<std::string> taken;
    // Eleven copies share one moment, so only their order of taking tells them apart; the listing
    // must give them newest first, the exact reverse of taking.
    for (int i = 0; i < 11; ++i)
        taken.push_back(takeSnapshot(live, folder, {kSnapshotBeforeStep, "Step " + std::to_string(i), {}},
                                     moment(2026, 12, 16))
                            .name);
    std::vector<std::string> listed;
    for (const auto& e : listSnapshots(folder))
        listed.push_back(e.name);
    EXPECT_EQ(listed, std::vector<std::string>(taken.rbegin(), taken.rend()));
}
