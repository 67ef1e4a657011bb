// Identity cards of a class of 40 with real photos, as the desktop program makes them: the preview
// drawn after choosing the class, the print sheet opening in its print window (over 2 MiB, so it
// takes the served road instead of a data URL), and the A4 PDF written with its progress.
//   Run under a display, e.g.: xvfb-run -a build/bench/id_card_print [students]
#include "app_scheme.h"
#include "host.h"
#include "page_script.h"
#include "page_window.h"
#include "print_windows.h"
#include "run_until.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

using namespace sorvint;

namespace {

// Page script: a school with a logo, one class, and `count` students whose photos are 500 x 500
// JPEGs of busy pictures (about 40 KB each), saved through the door.
const char* kSeed = R"(
(async function (count) {
  function photo(i) {
    const c = document.createElement('canvas');
    c.width = 500;
    c.height = 500;
    const g = c.getContext('2d');
    let x = 12345 + i * 7919;
    function rnd() { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; return (x >>> 0) / 4294967296; }
    g.fillStyle = 'hsl(' + (i * 37 % 360) + ',40%,70%)';
    g.fillRect(0, 0, 500, 500);
    for (let k = 0; k < 260; k++) {
      g.fillStyle = 'hsla(' + Math.floor(rnd() * 360) + ',50%,' + Math.floor(30 + rnd() * 50) + '%,0.7)';
      g.beginPath();
      g.arc(rnd() * 500, rnd() * 500, 4 + rnd() * 26, 0, Math.PI * 2);
      g.fill();
    }
    return c.toDataURL('image/jpeg', 0.8);
  }
  await dbReady;
  await saveSchoolInfo({ name: 'Bench Public School', address: 'Jaipur', contact1: '9000000000',
                         logo: photo(999) });
  const classId = await saveClass({ name: 'Class 5' });
  let bytes = 0;
  for (let i = 0; i < count; i++) {
    const p = photo(i);
    bytes += p.length;
    await saveStudent({ name: 'Student ' + (i + 1), rollNo: String(i + 1), classId: classId,
                        fatherName: 'Father ' + (i + 1), dob: '2015-05-0' + (i % 9 + 1),
                        fatherPhone: '9876543210', address: 'Jaipur', photo: p });
  }
  return { classId: classId, photoKB: bytes / count / 1024 };
})
)";

double elapsedMs(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// CPU seconds used so far by this program and its web engine processes (Linux /proc): unlike the
// wall time, it hardly moves with what else the machine is doing.
double processCpuSeconds() {
    const QString self = QString::number(QCoreApplication::applicationPid());
    double ticks = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (pid != self &&
            (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("QtWebEngineProcess")))
            continue;
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command's name, which is in brackets and may hold spaces.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Opens a print window through the host and gives the time from `start` until its document has
// loaded; the window is closed before the document asks for its print dialog.
double timePrintWindow(host::PrintWindows& windows, const std::function<void()>& start,
                       qsizetype* servedBytes, double* createdMs) {
    // Shared with the window's handlers, which may be called again after this returns (a closing
    // window can end a load of its own).
    struct State {
        QElapsedTimer clock;
        double loadedMs = -1;
    };
    auto state = std::make_shared<State>();
    auto opened =
        QObject::connect(&windows, &host::PrintWindows::opened, &windows, [&, state](const QString& label) {
            if (createdMs)
                *createdMs = elapsedMs(state->clock);
            host::PageWindow* w = windows.window(label);
            if (auto doc = windows.servedDocument(label); doc && servedBytes)
                *servedBytes = doc->size();
            QObject::connect(w->view(), &QWebEngineView::loadFinished, w, [state, w](bool) {
                if (state->loadedMs >= 0)
                    return;
                state->loadedMs = elapsedMs(state->clock);
                // Closed once the load's own signal has returned, never from inside it: the window
                // may go with its view.
                QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
            });
        });
    state->clock.start();
    start();
    const bool loaded = bench::runUntil([&] { return state->loadedMs >= 0; }, host::kScriptWait);
    QObject::disconnect(opened);
    return loaded ? state->loadedMs : -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    host::prepareApplication();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    QTemporaryDir data;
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
    const Json seeded = host::awaitJs(page, QString(kSeed) + "(" + QString::number(count) + ")");
    if (!seeded.contains("ok")) {
        std::fprintf(stderr, "seeding failed: %s\n", seeded.dump().c_str());
        return 1;
    }
    const int classId = seeded["ok"]["classId"].get<int>();

    program.mainWindow().view()->setUrl(host::appUrl("id-card.html"));
    if (!QTest::qWaitFor(
            [&] { return host::pageIsReady(page) && host::evalJs(page, "!!window.exportPDF").toBool(); },
            host::kScriptWait)) {
        std::fprintf(stderr, "the identity-card page did not open\n");
        return 1;
    }

    // The preview: choosing the class until every card is drawn.
    const Json drawn = host::awaitJs(page, QString(R"((function () {
        const t = performance.now();
        const cls = document.getElementById('cls');
        cls.value = '%1';
        return loadCards().then(function () {
          return { ms: performance.now() - t, cards: document.querySelectorAll('#cardsGrid .idc-card').length,
                   sheetKB: (new Blob([document.documentElement.outerHTML]).size) / 1024 };
        });
      })())")
                                               .arg(classId));
    if (!drawn.contains("ok")) {
        std::fprintf(stderr, "drawing failed: %s\n", drawn.dump().c_str());
        return 1;
    }

    // A print window for a document of two lines: what any print window costs, whatever it shows.
    host::PrintWindows& windows = program.printWindows();
    const double smallMs = timePrintWindow(
        windows, [&] { windows.open("<!DOCTYPE html><title>Print</title><p>Two</p><p>lines</p>"); }, nullptr,
        nullptr);
    // The print window: from the click to its document having loaded.
    double createdMs = -1;
    qsizetype servedBytes = -1;
    const double printMs = timePrintWindow(
        windows, [&] { page->runJavaScript("document.getElementById('printBtn').click()"); }, &servedBytes,
        &createdMs);
    if (smallMs < 0 || printMs < 0) {
        std::fprintf(stderr, "the print window did not load\n");
        return 1;
    }

    // The PDF, with its progress.
    const double cpuBefore = processCpuSeconds();
    const Json pdf = host::awaitJs(page, R"((function () {
        const seen = [];
        const box = document.getElementById('pdfProgress');
        const watch = new MutationObserver(function () { seen.push(box.textContent); });
        watch.observe(box, { childList: true, characterData: true, subtree: true });
        const t = performance.now();
        return exportPDF().then(function () {
          watch.disconnect();
          return { ms: performance.now() - t, steps: seen.length, last: box.textContent };
        });
      })())");
    if (!pdf.contains("ok")) {
        std::fprintf(stderr, "the PDF failed: %s\n", pdf.dump().c_str());
        return 1;
    }
    const double pdfCpu = processCpuSeconds() - cpuBefore;

    std::printf("Identity cards of %d students (photos %.1f KB each as data URLs), desktop program\n", count,
                seeded["ok"]["photoKB"].get<double>());
    std::printf("%-44s%10.0f ms   (%d cards)\n", "preview drawn after choosing the class",
                drawn["ok"]["ms"].get<double>(), drawn["ok"]["cards"].get<int>());
    std::printf("%-44s%10.0f ms\n", "print window of a two-line document loaded", smallMs);
    std::printf("%-44s%10.0f ms\n", "print window created after Print", createdMs);
    std::printf("%-44s%10.0f ms   (%s, %.2f MiB)\n", "print window loaded after Print", printMs,
                servedBytes >= 0 ? "served, over the data-URL limit" : "data URL",
                static_cast<double>(servedBytes >= 0 ? servedBytes : 0) / (1024.0 * 1024.0));
    std::printf("%-44s%10.0f ms   (%d progress steps, last \"%s\")\n", "A4 PDF written",
                pdf["ok"]["ms"].get<double>(), pdf["ok"]["steps"].get<int>(),
                pdf["ok"]["last"].get<std::string>().c_str());
    std::printf("%-44s%10.1f s    (this program and its web engine processes)\n", "CPU used writing the PDF",
                pdfCpu);
    return 0;
}
