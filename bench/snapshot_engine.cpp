// Snapshots of the benchmark school (2,000 students with photos, 10,000 marks, 6,000 fee payments;
// 84 MB with 40 KB photos): the time of one snapshot taken from a read connection as the day's run
// takes it (median of 5, wall and CPU), the day's whole run with its copy to a second folder on the
// same disk, listing the folder, and the disk a year of rotation keeps: the rotation played day by day
// over a year with a daily snapshot and two snapshots before risky steps a week, its largest and
// last number of files, times the snapshot's size.
//   Run: scripts/build && build/bench/snapshot_engine [photoKB]
#include "store/daily_snapshot.h"
#include "store/snapshots.h"
#include "store_seed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

using namespace sorvint;
namespace fs = std::filesystem;

namespace {

struct Timer {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    double wallS() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double cpuS() const { return double(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

std::chrono::system_clock::time_point moment(long long days, int hour) {
    return std::chrono::system_clock::time_point(std::chrono::hours(24 * days + hour));
}

double mb(std::uint64_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const int photoKB = argc > 1 ? std::atoi(argv[1]) : 40;
    const fs::path dir = fs::temp_directory_path() / "sorvint-bench-snapshot";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "SorvintSchoolDB.sqlite").string();
    {
        RecordStore store(db);
        bench::seedBenchSchool(store, photoKB);
    }
    std::printf("store file: %.1f MB\n", mb(fs::file_size(db)));

    RecordStore live(db);
    const auto reader = live.reader();
    const std::string snaps = (dir / "snapshots").string();
    const long long first = daysFromCivil(2026, 4, 1);

    // One snapshot, five times; each removed before the next.
    std::vector<double> walls, cpus;
    std::uint64_t size = 0;
    for (int i = 0; i < 5; ++i) {
        Timer t;
        const auto e = takeSnapshot(*reader, snaps, {kSnapshotBeforeStep, "Before full reset", {}},
                                    moment(first, 9 + i));
        walls.push_back(t.wallS());
        cpus.push_back(t.cpuS());
        size = e.size;
        fs::remove(fs::path(snaps) / e.name);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("snapshot (median of 5): %.3f s wall (min %.3f, max %.3f), %.3f s CPU; file %.1f MB\n",
                walls[2], walls[0], walls[4], cpus[2], mb(size));

    // The day's run with the copy to a second folder.
    const fs::path usb = dir / "usb";
    fs::create_directories(usb);
    SecondFolder second((dir / "second-folder.json").string());
    second.set(usb.string());
    {
        Timer t;
        const CalendarDay d = civilFromDays(first);
        takeDailySnapshot(*reader, snaps, second, d, moment(first, 10));
        std::printf("day's run (snapshot, rotation, copy to the second folder): %.3f s wall, %.3f s CPU\n",
                    t.wallS(), t.cpuS());
    }
    {
        Timer t;
        const auto list = listSnapshots(snaps);
        std::printf("listing the folder (%zu): %.4f s\n", list.size(), t.wallS());
    }

    // A year of rotation, played on the list alone.
    std::vector<SnapshotEntry> kept;
    std::size_t largest = 0;
    for (long long n = first; n < first + 365; ++n) {
        const CalendarDay d = civilFromDays(n);
        auto add = [&](const char* kind, int hour) {
            SnapshotEntry e;
            e.name = d.text() + "-" + std::to_string(hour) + kind;
            e.day = d;
            e.kind = kind;
            char at[32];
            std::snprintf(at, sizeof at, "%sT%02d:00:00.000Z", d.text().c_str(), hour);
            e.at = at;
            kept.push_back(e);
        };
        add(kSnapshotDaily, 3);
        if (weekday(d) == 2 || weekday(d) == 5)
            add(kSnapshotBeforeStep, 8);
        if (d.month == 4 && d.day == 1)
            add(kSnapshotYearStart, 9);
        const auto drop = snapshotsToDrop(kept, d);
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const SnapshotEntry& e) {
                                      return std::find(drop.begin(), drop.end(), e.name) != drop.end();
                                  }),
                   kept.end());
        largest = std::max(largest, kept.size());
    }
    std::printf(
        "a year of rotation: at most %zu files (%.0f MB), %zu at its end (%.0f MB) with this school\n",
        largest, mb(size) * double(largest), kept.size(), mb(size) * double(kept.size()));
    fs::remove_all(dir);
    return 0;
}
