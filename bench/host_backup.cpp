// The Backup & Restore page in the desktop program with the benchmark school (2,000 students with
// 40 KB photos): export click to the file finished in the Downloads folder, and Replace All restore
// from the file handed over (as the file chooser hands it) to "Complete!", with its parts as the
// page sees them; the program's peak memory (the web view's page runs in processes of its own).
//   Run under a display, e.g.: xvfb-run -a build/bench/host_backup [photoKB]
#include "app_scheme.h"
#include "chosen_files.h"
#include "downloads.h"
#include "host.h"
#include "page_script.h"
#include "page_window.h"
#include "run_until.h"
#include "store_seed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>
#include <fstream>
#include <string>

using namespace sorvint;

namespace {

// Reads the VmHWM line of /proc/self/status, the resident-memory high-water mark of this process,
// which the kernel gives in kB, so dividing by 1024 gives MB. It answers 0 if no such line is
// found.
double peakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// When the page's steps start and end, to tell the engine's share from the rest.
const char* kMarks = R"(
(function () {
  const marks = (window.__marks = {});
  const wrap = function (name, onStart, onEnd) {
    const inner = window[name];
    window[name] = function () {
      if (onStart) onStart();
      return inner.apply(null, arguments).then(function (v) { if (onEnd) onEnd(v); return v; });
    };
  };
  wrap('restoreUploadBegin', null, function () { marks.carrying = performance.now(); });
  wrap('restoreUploadFinish', function () { marks.checking = performance.now(); },
       function () { marks.checked = performance.now(); });
  wrap('restoreRun', function () { marks.restoring = performance.now(); });
  wrap('backupJobStatus', null, function (s) {
    if (s.state === 'done' && marks.restoring && !marks.restored) marks.restored = performance.now();
  });
})()
)";

} // namespace

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Flags already in the environment are kept, so a run can choose its own; the GPU is turned
    // off only when none are set.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    const int photoKB = argc > 1 ? std::atoi(argv[1]) : 40;
    host::prepareApplication();
    QApplication app(argc, argv);
    QTemporaryDir data;
    {
        // The school is seeded and the store closed at the end of this scope, before the host
        // opens the same file.
        RecordStore store((data.path() + "/SorvintSchoolDB.sqlite").toStdString());
        bench::seedBenchSchool(store, photoKB);
    }
    host::HostOptions options;
    options.dataDir = data.path();
    options.downloadsDir = data.path() + "/Downloads";
    host::Host program(options);
    program.start();
    QWebEnginePage* page = program.mainWindow().view()->page();
    // Polls a page expression through the bridge with a limit of 600000 ms; main reads the answer
    // as whether the condition came true in time.
    auto wait = [&](const QString& condition) {
        return bench::runUntil([&] { return host::evalJs(page, condition).toBool(); }, 600000);
    };
    program.mainWindow().view()->setUrl(host::appUrl("backup-data.html"));
    // The page counts as open only once the restore button exists and the body's ready flag reads
    // "1".
    if (!wait("!!document.getElementById('restoreBtn') && document.body.dataset.ready === '1'")) {
        std::fprintf(stderr, "the backup page did not open\n");
        return 1;
    }
    // Taken once the page is open, so the last line shows the peak before the export beside the
    // peak after the restore.
    const double before = peakMemoryMB();

    // Each finished download is recorded as a row; element 0 of that row is read as the file's
    // path, and element 1 as whether it succeeded.
    QSignalSpy finished(&program.downloads(), &host::Downloads::finished);
    QElapsedTimer clock;
    clock.start();
    host::evalJs(page, "document.getElementById('exportBtn').click()");
    if (!bench::runUntil([&] { return finished.size() == 1; }, 600000) || !finished[0][1].toBool()) {
        std::fprintf(stderr, "the export did not finish\n");
        return 1;
    }
    const double exportS = clock.elapsed() / 1000.0;
    const QString file = finished[0][0].toString();
    const double sizeMB = QFileInfo(file).size() / 1048576.0;

    // Injected only after the export, so its wrappers time the restore alone. Each wrapper stamps
    // performance.now() into window.__marks around a page function and passes that function's
    // result through.
    host::evalJs(page, kMarks);
    // The host is given the exported file as the chooser would give it. The page then gets only a
    // name and size object, and Json dump turns the name into a quoted, escaped script string.
    program.chosenFiles().remember({file});
    clock.restart();
    host::evalJs(page, "readRestoreFile({ name: " +
                           QString::fromStdString(Json(QFileInfo(file).fileName().toStdString()).dump()) +
                           ", size: " + QString::number(QFileInfo(file).size()) + " })");
    // An enabled restore button is the sign that the file was taken.
    if (!wait("!document.getElementById('restoreBtn').disabled")) {
        std::fprintf(stderr, "the file was not taken\n");
        return 1;
    }
    host::evalJs(page,
                 "document.querySelector('input[name=\"restoreMode\"][value=\"replace\"]').checked = true;"
                 "document.getElementById('restoreBtn').click()");
    wait("!!document.querySelector('.confirm-delete')");
    host::evalJs(page, "document.querySelector('.confirm-delete').click()");
    // The label reading "Complete!" ends the restore time that is started at clock.restart().
    if (!wait("document.getElementById('restoreLabel').textContent === 'Complete!'")) {
        std::fprintf(stderr, "the restore did not complete\n");
        return 1;
    }
    const double restoreS = clock.elapsed() / 1000.0;
    // The script's value comes back under "ok".
    const Json marks = host::awaitJs(page, "window.__marks")["ok"];
    // Marks are in milliseconds, so this gives seconds. For example, carrying at 1200.0 and
    // checking at 3700.0 gives 2.5 s. "carrying" is stamped when restoreUploadBegin resolves and
    // "checking" when restoreUploadFinish is called, so that part is the host reading the file.
    auto part = [&](const char* a, const char* b) {
        return (marks[b].get<double>() - marks[a].get<double>()) / 1000;
    };
    std::printf("Backup in the desktop program, file %.1f MB\n", sizeMB);
    std::printf("export  (click to file in Downloads):  %.2f s\n", exportS);
    std::printf("restore (file handed over to \"Complete!\"): %.2f s\n", restoreS);
    std::printf("  of which: file read by the host %.2f s, checked %.2f s, restore job %.2f s\n",
                part("carrying", "checking"), part("checking", "checked"), part("restoring", "restored"));
    std::printf("program peak memory %.0f MB (%.0f MB before the export)\n", peakMemoryMB(), before);
    return 0;
}
