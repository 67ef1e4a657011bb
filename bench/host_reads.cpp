// Store reads as a page of the desktop program sees them: the benchmark school in a temporary data
// folder, the real main window, and getAllStudents, getStudentsByClass and getMarksByClass timed by
// page script through the bridge (median of 9 runs each; also the list read right after a write).
//   Run under a display, e.g.: xvfb-run -a build/bench/host_reads
#include "host.h"
#include "page_script.h"
#include "page_window.h"
#include "store_seed.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>

using namespace sorvint;

namespace {

// Page script: the median time of `runs` calls of read(), each after an untimed before().
const char* kMeasure = R"(
(async function () {
  async function median(read, before) {
    const xs = [];
    let count = 0;
    for (let i = 0; i < 9; i++) {
      if (before) await before();
      const t = performance.now();
      count = (await read()).length;
      xs.push(performance.now() - t);
    }
    xs.sort(function (a, b) { return a - b; });
    return { ms: xs[4], count: count };
  }
  await dbReady;
  return {
    getAllStudents: await median(function () { return getAllStudents(); }),
    afterChange: await median(function () { return getAllStudents(); },
                              async function () { return saveStudent(await getStudent(1)); }),
    getStudentsByClass: await median(function () { return getStudentsByClass(7); }),
    getMarksByClass: await median(function () { return getMarksByClass(7); }),
  };
})()
)";

} // namespace

int main(int argc, char** argv) {
    // As the host test runs it: root under a virtual display, no GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    host::prepareApplication();
    QApplication app(argc, argv);
    QTemporaryDir data;
    {
        RecordStore store((data.path() + "/SorvintSchoolDB.sqlite").toStdString());
        bench::seedBenchSchool(store);
    }
    host::HostOptions options;
    options.dataDir = data.path();
    options.downloadsDir = data.path() + "/Downloads";
    host::Host program(options);
    program.start();
    QWebEnginePage* page = program.mainWindow().view()->page();
    if (!QTest::qWaitFor([&] { return host::pageIsReady(page); }, host::kScriptWait)) {
        std::fprintf(stderr, "the main page did not open\n");
        return 1;
    }
    const Json figures = host::awaitJs(page, kMeasure);
    if (!figures.contains("ok")) {
        std::fprintf(stderr, "measuring failed: %s\n", figures.dump().c_str());
        return 1;
    }
    std::printf("Store reads in the desktop program, through the bridge, median of 9 runs (ms)\n");
    const std::pair<const char*, const char*> rows[] = {{"getAllStudents", "getAllStudents"},
                                                        {"afterChange", "getAllStudents after a change"},
                                                        {"getStudentsByClass", "getStudentsByClass"},
                                                        {"getMarksByClass", "getMarksByClass"}};
    for (const auto& [key, label] : rows) {
        const Json& f = figures["ok"][key];
        std::printf("%-31s%10.1f   (%d records)\n", label, f["ms"].get<double>(), f["count"].get<int>());
    }
    return 0;
}
