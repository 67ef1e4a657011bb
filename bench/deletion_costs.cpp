// What the safety net adds to deleting a class of 60 students in the benchmark school (2,000
// students with photos, an 84 MB file): the class's students each have a photo, five marks records,
// three fee payments and a transport assignment with its payments. Each round starts from a copy of
// the same file (the engine closed), and times, through the door as a page calls it:
//   - the deletion with its cascade alone, as before (deleteClassCascade in one transaction);
//   - the snapshot taken before it;
//   - the deletion kept for its undo (every touched record's text kept), without the snapshot;
//   - the whole command, snapshot and kept records, as the page runs it;
//   - its undo.
//   Run: scripts/build && build/bench/deletion_costs [rounds] [photoKB]
#include "api/dispatcher.h"
#include "common/iso_moment.h"
#include "store/accessors.h"
#include "store/last_action.h"
#include "store/risky_steps.h"
#include "store_seed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

using namespace sorvint;
namespace fs = std::filesystem;

namespace {

double millisOf(const std::function<void()>& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The seeded school with one more class of 60, everything of theirs included; answers its id.
std::int64_t addClassOfSixty(RecordStore& store, int photoKB) {
    return store.transaction([&] {
        const auto classId = store.add("classes", {{"name", "Class Sixty"}, {"sections", "A"}});
        const auto route = store.add("transportRoutes", {{"name", "Route Sixty"}, {"fee", 600}});
        for (int i = 0; i < 60; ++i) {
            const auto id = store.add("students", {{"name", "Pupil " + std::to_string(i)},
                                                   {"classId", classId},
                                                   {"rollNo", std::to_string(i + 1)},
                                                   {"photo", bench::benchPhoto(5000 + i, photoKB)}});
            for (int s = 0; s < 5; ++s)
                store.add("marks",
                          {{"studentId", id}, {"classId", classId}, {"subjectId", s + 1}, {"fa1", 15}});
            for (int p = 0; p < 3; ++p)
                store.add(
                    "feePayments",
                    {{"studentId", id}, {"amount", 1500}, {"receiptNo", "S60-" + std::to_string(i * 3 + p)}});
            store.add("studentTransport", {{"studentId", id}, {"routeId", route}, {"fee", 600}});
            store.add("transportPayments",
                      {{"studentId", id}, {"month", 3}, {"year", 2026}, {"amount", 600}});
        }
        return classId;
    });
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int photoKB = argc > 2 ? std::atoi(argv[2]) : 40;
    const fs::path base = fs::temp_directory_path() / "sorvint-bench-deletion";
    fs::remove_all(base);
    fs::create_directories(base / "seed");
    const fs::path seeded = base / "seed" / "SorvintSchoolDB.sqlite";
    std::int64_t classId = 0;
    {
        RecordStore store(seeded.string());
        bench::seedBenchSchool(store, photoKB);
        classId = addClassOfSixty(store, photoKB);
        store.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::printf("school file: %.1f MB; class of 60 is id %lld\n", double(fs::file_size(seeded)) / 1e6,
                static_cast<long long>(classId));

    std::vector<double> plain, snapshot, kept, command, undo;
    for (int r = 0; r < rounds; ++r) {
        // A fresh copy of the closed file for each measurement.
        auto fresh = [&](const char* name) {
            const fs::path dir = base / (std::string(name) + std::to_string(r));
            fs::remove_all(dir);
            fs::create_directories(dir);
            fs::copy_file(seeded, dir / "SorvintSchoolDB.sqlite");
            return dir.string();
        };
        {
            Engine engine(fresh("plain"));
            plain.push_back(millisOf([&] { deleteClassCascade(engine.store(), classId); }));
        }
        {
            Engine engine(fresh("snapshot"));
            snapshot.push_back(millisOf([&] {
                snapshotBefore(engine.store(), engine.snapshotsDir(), "Before deleting Class Sixty",
                               engine.now());
            }));
        }
        {
            Engine engine(fresh("kept"));
            kept.push_back(millisOf([&] {
                keepRecordsAction(engine.store(), "Class Sixty deleted", isoMoment(engine.now()),
                                  [&] { deleteClassCascade(engine.store(), classId); });
            }));
        }
        {
            Engine engine(fresh("command"));
            Dispatcher door(engine);
            registerAllCommands(door);
            Json answer;
            command.push_back(
                millisOf([&] { answer = door.invoke("deleteClassCascade", Json::array({classId})); }));
            undo.push_back(
                millisOf([&] { door.invoke("undoLastAction", Json::array({answer["undo"]["id"]})); }));
        }
    }
    fs::remove_all(base);
    std::printf("medians of %d rounds (ms):\n", rounds);
    std::printf("  deletion alone, as before           %8.1f\n", median(plain));
    std::printf("  snapshot before it                  %8.1f\n", median(snapshot));
    std::printf("  deletion with its records kept      %8.1f\n", median(kept));
    std::printf("  whole command (snapshot + kept)     %8.1f\n", median(command));
    std::printf("  extra over the deletion alone       %8.1f\n", median(command) - median(plain));
    std::printf("  undo of it                          %8.1f\n", median(undo));
    return 0;
}
