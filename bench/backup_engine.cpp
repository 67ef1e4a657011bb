// The engine's part of a backup of the benchmark school (2,000 students with photos, 10,000 marks,
// 6,000 fee payments), one pass each, as wall time and CPU time: the export written to a file, the
// file read and checked as an upload is, and a Replace All restore of it (its records read from the
// file again piece by piece, as the check left them).
//   Run: scripts/build && build/bench/backup_engine [photoKB]
#include "store/backup_file.h"
#include "store/backup_jobs.h"
#include "store/json_text.h"
#include "store/restore.h"
#include "store_seed.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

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
        // As the server does it: the file written to the work file as it arrives, checked, then
        // restored by the job on its own connection.
        WriteBar writeBar;
        BackupJobs jobs(dir.string(), db, writeBar);
        Timer t;
        std::string id = jobs.beginUpload("backup.json", double(fs::file_size(file)));
        std::ifstream in(file, std::ios::binary);
        std::vector<char> buffer(std::size_t(1) << 20);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
            jobs.appendUpload(id, std::string_view(buffer.data(), std::size_t(in.gcount())));
        t.report("upload written to the work file");
        Timer c;
        jobs.finishUpload(id);
        c.report("upload checked");
        Timer r;
        std::string job = jobs.startRestore(id, RestoreMode::Replace, (dir / "snapshots").string(),
                                            std::chrono::system_clock::now());
        Json status;
        for (;;) {
            status = jobs.status(job, 0);
            if (status["state"] != "running")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        r.report("Replace All restore job (file read, written)");
        std::printf("  %s\n", status.value("result", Json()).dump().c_str());
    }
    fs::remove_all(dir);
    return 0;
}
