// The engine's part of a backup of the benchmark school (2,000 students with photos, 10,000 marks,
// 6,000 fee payments), one pass each, as wall time and CPU time: the export written to a file, the
// file read and checked as an upload is, and a Replace All restore of it.
//   Run: scripts/build && build/bench/backup_engine [photoKB]
#include "store/backup_file.h"
#include "store/json_text.h"
#include "store/restore.h"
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

struct Timer {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    void report(const char* what) const {
        double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        double c = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        std::printf("%-44s %7.3f s wall, %7.3f s CPU\n", what, w, c);
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(fs::file_size(path)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const int photoKB = argc > 1 ? std::atoi(argv[1]) : 40;
    const fs::path dir = fs::temp_directory_path() / "sorvint-bench-backup";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "store.sqlite").string();
    const fs::path file = dir / "backup.json";
    {
        RecordStore store(db);
        bench::seedBenchSchool(store, photoKB);
    }
    std::vector<std::string> stores =
        backupStoresOf({"school", "students", "academic", "exams", "fees", "transport"});
    {
        RecordStore store(db, RecordStore::Open::ReadOnly);
        Timer t;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        store.readTransaction([&] { writeBackup(store, stores, "2025-04-05T10:30:00.000Z", "Bench", out); });
        out.close();
        t.report("export written to a file");
    }
    std::printf("file: %.1f MB\n", double(fs::file_size(file)) / (1 << 20));
    {
        Timer t;
        std::string text = readFile(file);
        t.report("file read into memory");
        Timer c;
        checkJsonText(text);
        c.report("  JSON checked alone");
        Timer i;
        BackupInfo info = readBackupInfo(text);
        i.report("  file checked and counted (upload)");
        std::printf("  %zu records in %zu stores\n", info.records, info.members.size());
    }
    {
        RecordStore store(db);
        Timer t;
        std::string text = readFile(file);
        RestoreResult r = restoreBackup(store, text, RestoreMode::Replace);
        t.report("Replace All restore (read, check, write)");
        std::printf("  %zu written, %zu failed\n", r.written, r.failed);
    }
    fs::remove_all(dir);
    return 0;
}
