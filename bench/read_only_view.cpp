// Opening a copy of the benchmark school (2,000 students with photos, 10,000 marks, 6,000 fee
// payments) read-only through the door, one pass each, as wall time and CPU time: a snapshot of it,
// and the same school as a backup file (restored into a work store first), each followed by the
// first list of every student that a page then asks for.
//   Run: scripts/build && build/bench/read_only_view [photoKB]
#include "api/dispatcher.h"
#include "store/backup_file.h"
#include "store/backup_jobs.h"
#include "store/snapshots.h"
#include "store_seed.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

using namespace sorvint;
namespace fs = std::filesystem;

namespace {

// Starts both clocks when built; report prints the seconds since then. std::clock counts the CPU
// time of the whole process, so the CPU figure can pass the wall figure when several threads work.
struct Timer {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    void report(const char* what) const {
        double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        double c = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        std::printf("%-48s %7.3f s wall, %7.3f s CPU\n", what, w, c);
    }
};

} // namespace

int main(int argc, char** argv) {
    const int photoKB = argc > 1 ? std::atoi(argv[1]) : 40;
    const fs::path dir = fs::temp_directory_path() / "sorvint-bench-view";
    // Removed here and again at the end, so each run starts from an empty folder.
    fs::remove_all(dir);
    {
        // One engine and its door serve the whole run; the seeding writes straight to the store
        // rather than through the door.
        Engine engine(dir.string());
        Dispatcher door(engine);
        registerAllCommands(door);
        bench::seedBenchSchool(engine.store(), photoKB);
        std::printf("live file: %.1f MB\n", double(fs::file_size(engine.store().path())) / (1 << 20));
        SnapshotEntry snap;
        {
            Timer t;
            // engine.reading answers the lambda's value, the entry whose name and size are used
            // below.
            snap = engine.reading([&] {
                return takeSnapshot(engine.store(), engine.snapshotsDir(),
                                    {kSnapshotDaily, "Daily", std::nullopt}, engine.now());
            });
            t.report("snapshot taken");
        }
        std::printf("snapshot: %.1f MB\n", double(snap.size) / (1 << 20));
        {
            Timer t;
            // Opens the copy by the entry's name. The first list is timed on its own afterwards,
            // and the copy is closed before the backup's copy is opened.
            door.invoke("openSnapshotReadOnly", {snap.name, 330});
            t.report("snapshot opened read-only (checked)");
            Timer l;
            const std::size_t n = door.invoke("getAllStudents", Json::array()).size();
            l.report("  first list of every student from it");
            std::printf("  %zu students\n", n);
            door.invoke("closeReadOnlyCopy", Json::array());
        }
        const fs::path file = dir / "backup.json";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            engine.reading([&] {
                writeBackup(engine.store(),
                            backupStoresOf({"school", "students", "academic", "exams", "fees", "transport"}),
                            "2025-04-05T10:30:00.000Z", "Bench", out);
            });
        }
        std::printf("backup file: %.1f MB\n", double(fs::file_size(file)) / (1 << 20));
        BackupJobs& jobs = engine.backupJobs();
        // The file is fed to the job in 1 MiB pieces, as an upload arrives. The gcount test also
        // sends the last short piece, the one that leaves read() false; a 2.5 MiB file goes as 1,
        // 1, then 0.5 MiB.
        std::string id = jobs.beginUpload("backup.json", double(fs::file_size(file)));
        {
            std::ifstream in(file, std::ios::binary);
            std::vector<char> buffer(std::size_t(1) << 20);
            while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
                jobs.appendUpload(id, std::string_view(buffer.data(), std::size_t(in.gcount())));
        }
        {
            // Only the check is timed; writing the pieces is not.
            Timer c;
            jobs.finishUpload(id);
            c.report("backup file checked (as for a restore)");
        }
        {
            Timer t;
            // Opened by the upload's id; the time includes restoring the file into the work store.
            door.invoke("openBackupReadOnly", {id});
            t.report("backup file opened read-only (work store)");
            Timer l;
            door.invoke("getAllStudents", Json::array());
            l.report("  first list of every student from it");
            door.invoke("closeReadOnlyCopy", Json::array());
        }
    }
    // Runs after the engine's scope has ended, so its files are closed before the folder is
    // removed.
    fs::remove_all(dir);
    return 0;
}
