// The desktop host in a real window under a virtual display: the main window, the bridge into the
// engine, print windows, downloads and the web view's own dialogs.
#include "app_scheme.h"
#include "bridge.h"
#include "downloads.h"
#include "host.h"
#include "page_script.h"
#include "page_window.h"
#include "start.h"

#include "common/json.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <xcb/xcb.h>

#include <atomic>
#include <memory>

using namespace sorvint::host;

static xcb_atom_t x11Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The text the window manager shows in a window's title bar (_NET_WM_NAME), which the platform may
// extend beyond the window's own title.
static QString titleBarText(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) { return x11Atom(c, name); };
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()),
                                                atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
                               nullptr);
    QString text;
    if (r)
        text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                 xcb_get_property_value_length(r));
    free(r);
    return text;
}

namespace {

constexpr int kWait = kScriptWait;

// Whether a window manager runs on the display (it names its check window on the root window).
bool windowManagerRuns() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, x11Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool runs = r && xcb_get_property_value_length(r) == 4;
    free(r);
    return runs;
}

// A taskbar along the bottom of the screen, as a laptop's desktop has: a dock that keeps `height`
// pixels for itself, which the window manager takes out of the screen's free area.
std::unique_ptr<QWidget> taskbar(int height) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto bar = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    bar->setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    bar->setGeometry(screen.left(), screen.bottom() + 1 - height, screen.width(), height);
    bar->setStyleSheet("background: #20304a;");
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const auto window = static_cast<xcb_window_t>(bar->winId());
    // left, right, top, bottom, then the start and end of each: only the bottom edge is kept.
    const uint32_t strut[12] = {
        0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, uint32_t(screen.left()), uint32_t(screen.right())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x11Atom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x11Atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                        4, strut);
    xcb_flush(c);
    bar->show();
    return bar;
}

// A text of an answer, or "" when it is none.
QString textOf(const sorvint::Json& answer, const char* key) {
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A text as a JavaScript string literal.
QString jsText(const QString& text) {
    return QString::fromStdString(sorvint::Json(text.toStdString()).dump());
}

bool uniform(const QImage& image) {
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// A screenshot of a window once its page has drawn something.
QImage rendered(QWidget* window) {
    QImage image;
    (void)QTest::qWaitFor(
        [&] {
            image = window->grab().toImage();
            return !uniform(image);
        },
        kWait);
    return image;
}

// Answers the next modal dialog of type T (a confirm question, the print dialog) when it shows.
template <typename T> class DialogAnswerer {
  public:
    explicit DialogAnswerer(std::function<void(T*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer_.stop();
                seen_ = true;
                answer_(dialog);
            }
        });
        timer_.start(20);
    }
    bool seen() const { return seen_; }

  private:
    std::function<void(T*)> answer_;
    QTimer timer_;
    bool seen_ = false;
};

// Notes the next print dialog that shows, and leaves it open for the test to look at.
class PrintDialogSeen : public QObject {
  public:
    explicit PrintDialogSeen(QObject* parent) : QObject(parent) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                timer_.stop();
                dialog = d;
            }
        });
        timer_.start(20);
    }
    QPointer<QPrintDialog> dialog;

  private:
    QTimer timer_;
};

QString photoDataUrl() {
    QImage image(120, 150, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(120 + random->bounded(60), 90 + random->bounded(40), 80));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(buffer.data().toBase64());
}

} // namespace

class HostTest : public QObject {
    Q_OBJECT

    QTemporaryDir dataDir_;
    QTemporaryDir downloadsDir_;
    std::atomic<qint64> nowMs_{1760000000000};
    std::unique_ptr<Host> host_;
    std::unique_ptr<QWidget> taskbar_;
    QList<QUrl> visited_;

    QWebEnginePage* mainPage() { return host_->mainWindow().view()->page(); }

    // Opens a print window through the page's door and gives the label it got, or fails the test.
    QString openThroughDoor(const QString& html) {
        const QString label = PrintWindows::labelFor(nowMs_);
        auto answer = awaitJs(mainPage(), "invoke('open_print_window', [{ html: " + jsText(html) + " }])");
        if (!answer.contains("ok"))
            qWarning() << "open_print_window failed:" << answer.dump().c_str();
        return answer.contains("ok") ? label : QString();
    }

    // Shows one of the program's pages in the main window, once it has started.
    bool showPage(const QString& name) {
        // The address changes before the new page replaces the old one, and the same address again
        // shows the page afresh: wait for a new page itself.
        evalJs(mainPage(), "window.__shownBefore = true");
        host_->mainWindow().view()->setUrl(appUrl(name));
        return QTest::qWaitFor(
            [&] {
                return evalJs(mainPage(), "!window.__shownBefore && location.pathname === '/" + name +
                                              "' && !!document.body && document.body.dataset.ready === '1'")
                    .toBool();
            },
            kWait);
    }

    // Adds a record through the door and gives its id, or 0.
    qint64 addRecord(const QString& store, const QString& record) {
        auto answer = awaitJs(mainPage(), "invoke('dbAdd', ['" + store + "', " + record + "])");
        if (!answer.contains("ok") || !answer["ok"].is_number_integer()) {
            qWarning() << "dbAdd" << store << "failed:" << answer.dump().c_str();
            return 0;
        }
        return answer["ok"].get<qint64>();
    }

  private slots:
    void initTestCase() {
        QVERIFY(dataDir_.isValid() && downloadsDir_.isValid());
        // Run with a window manager (SORVINT_TEST_TASKBAR=<height>): windows get a title bar and
        // a frame, and a taskbar keeps the bottom of the screen, before the program starts.
        if (const int bar = qEnvironmentVariableIntValue("SORVINT_TEST_TASKBAR"); bar > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), kWait);
            const int height = QGuiApplication::primaryScreen()->geometry().height();
            taskbar_ = taskbar(bar);
            // A window manager still starting up may miss the bar's first showing, and then never
            // takes its strip out of the free area: show it again until it does.
            const auto barKept = [&] {
                return QGuiApplication::primaryScreen()->availableGeometry().height() == height - bar;
            };
            bool kept = QTest::qWaitFor(barKept, 5000);
            for (int round = 0; !kept && round < 20; ++round) {
                taskbar_->hide();
                taskbar_->show();
                kept = QTest::qWaitFor(barKept, 5000);
            }
            QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().height(), height - bar);
        }
        HostOptions options;
        options.dataDir = dataDir_.path();
        options.downloadsDir = downloadsDir_.filePath("Downloads");
        options.clock = [this] { return nowMs_.load(); };
        host_ = std::make_unique<Host>(options);
        connect(host_->mainWindow().view(), &QWebEngineView::urlChanged, this,
                [this](const QUrl& url) { visited_ << url; });
        host_->start();
        // The dashboard asks the engine, through the bridge, for the school profile; an empty
        // data folder has none, so it hands over to the profile page.
        QTRY_VERIFY_WITH_TIMEOUT(host_->mainWindow().view()->url().path() == "/school-setup.html" &&
                                     pageIsReady(mainPage()),
                                 kWait);
    }

    void cleanupTestCase() {
        host_.reset();
        taskbar_.reset();
    }

    void mainWindowHasItsShape() {
        PageWindow& main = host_->mainWindow();
        QCOMPARE(main.windowTitle(), QString("Sorvint School Management"));
        QCOMPARE(titleBarText(main), QString("Sorvint School Management"));
        QCOMPARE(main.objectName(), QString("main"));
        QCOMPARE(main.size(), QSize(1280, 800));
        QCOMPARE(main.view()->size(), QSize(1280, 800));
        QVERIFY(!visited_.isEmpty());
        QCOMPARE(visited_.first(), QUrl("sorvint://app/index.html"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(qAbs(main.geometry().center().x() - area.center().x()) <= 1, "not centred");
        QVERIFY2(qAbs(main.geometry().center().y() - area.center().y()) <= 1, "not centred");

        QCOMPARE(main.minimumSize(), QSize(1024, 650));
        main.resize(800, 500);
        QCOMPARE(main.size(), QSize(1024, 650));
        main.resize(1280, 800);
        QCOMPARE(main.size(), QSize(1280, 800));
        QVERIFY(rendered(&main).save("/tmp/sorvint-host-main.png"));
        // The web view keeps its storage beside the record store.
        QVERIFY(host_->profile().persistentStoragePath().startsWith(dataDir_.path()));
    }

    // On a screen smaller than the window's size (a 1366 x 768 laptop, run with such a screen) the
    // window fits the screen's free area, never below its minimum.
    void windowFitsTheScreen() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        PageWindow fresh(PageSetup{&host_->profile(), nullptr, {}, nullptr},
                         WindowShape{"fresh", "Fresh", QSize(1280, 800), QSize(1024, 650)});
        QCOMPARE(fresh.size(), fittedSize(QSize(1280, 800), QSize(1024, 650), area.size()));
        QVERIFY(fresh.width() <= area.width() && fresh.height() <= area.height());
    }

    // On a 1366 x 768 laptop with a title bar and a taskbar (run with such a screen, a window
    // manager and SORVINT_TEST_TASKBAR) the main window and a print window open whole inside the
    // free area, frame and all: nothing of the page below the taskbar or above the screen.
    void windowWithItsFrameFitsALaptopScreen() {
        if (QGuiApplication::primaryScreen()->geometry().size() != QSize(1366, 768) || !taskbar_)
            QSKIP("needs a 1366 x 768 screen with a window manager and a taskbar");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(area.height() < 768);
        PageWindow& main = host_->mainWindow();
        nowMs_ += 10;
        const QString label = openThroughDoor("<!doctype html><title>Receipt</title><p>receipt</p>");
        QPointer<PageWindow> print = host_->printWindows().window(label);
        QVERIFY(print);
        for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(print.data())}) {
            // Framed once the window manager has taken the window in.
            QTRY_VERIFY_WITH_TIMEOUT(window->frameGeometry().top() < window->geometry().top(), kWait);
            QTRY_VERIFY2_WITH_TIMEOUT(area.contains(window->frameGeometry()),
                                      qPrintable(QString("%1: frame %2,%3 %4x%5 outside %6,%7 %8x%9")
                                                     .arg(window->objectName())
                                                     .arg(window->frameGeometry().x())
                                                     .arg(window->frameGeometry().y())
                                                     .arg(window->frameGeometry().width())
                                                     .arg(window->frameGeometry().height())
                                                     .arg(area.x())
                                                     .arg(area.y())
                                                     .arg(area.width())
                                                     .arg(area.height())),
                                      kWait);
        }
        // As large as the free area lets it be: the whole height, less the frame.
        QCOMPARE(main.frameGeometry().height(), area.height());
        QCOMPARE(main.width(), 1280);
        QTRY_VERIFY_WITH_TIMEOUT(pageIsReady(mainPage()), kWait);
        QVERIFY(rendered(&main).save("/tmp/sorvint-host-small-screen.png"));
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            "/tmp/sorvint-host-small-screen-desktop.png"));
        print->close();
        QTRY_VERIFY(print.isNull());
    }

    void fittedSizes_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("large screen") << QSize(1920, 1160) << QSize(1280, 800);
        QTest::newRow("laptop") << QSize(1366, 728) << QSize(1280, 728);
        QTest::newRow("narrow") << QSize(1100, 900) << QSize(1100, 800);
        QTest::newRow("below the minimum") << QSize(1000, 600) << QSize(1024, 650);
    }
    void fittedSizes() {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(fittedSize(QSize(1280, 800), QSize(1024, 650), available), expected);
    }

    void pagesReachTheEngineThroughTheBridge() {
        QCOMPARE(evalJs(mainPage(), "isDesktopHost()").toBool(), true);
        auto saved = awaitJs(mainPage(), "saveClass({ name: 'Class 5', sections: ['A'] })");
        QVERIFY2(saved.contains("ok") && saved["ok"].is_number(), saved.dump().c_str());
        auto all = awaitJs(mainPage(), "getAllClasses()");
        QCOMPARE(all["ok"].size(), size_t(1));
        QCOMPARE(textOf(all["ok"][0], "name"), QString("Class 5"));
        auto unknown = awaitJs(mainPage(), "invoke('noSuchCommand', [])");
        QCOMPARE(textOf(unknown, "err"), QString("Unknown command: noSuchCommand"));
    }

    void studentPhotosAreServedByAddress() {
        auto saved =
            awaitJs(mainPage(), "saveStudent({ name: 'Asha', photo: " + jsText(photoDataUrl()) + " })");
        QVERIFY2(saved.contains("ok"), saved.dump().c_str());
        auto listed = awaitJs(mainPage(), "getAllStudents().then(function (s) { return s[0].photo; })");
        const QString address = textOf(listed, "ok");
        QVERIFY2(address.startsWith("photo/"), qPrintable(address));
        auto size = awaitJs(mainPage(), "new Promise(function (resolve, reject) { const img = new Image(); "
                                        "img.onload = function () { resolve(img.naturalWidth + 'x' + "
                                        "img.naturalHeight); }; img.onerror = reject; img.src = " +
                                            jsText(address) + "; })");
        QCOMPARE(textOf(size, "ok"), QString("120x150"));
    }

    void printWindowOpensThroughTheDoor() {
        const QString html =
            "<!doctype html><html><head><title>Receipt</title></head><body>Receipt</body></html>";
        nowMs_ = 1760000000123;
        const QString label = openThroughDoor(html);
        QCOMPARE(label, QString("print_1760000000123"));
        PageWindow* window = host_->printWindows().window(label);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->objectName(), label);
        QCOMPARE(window->windowTitle(), QString("Print — Sorvint School"));
        QCOMPARE(window->size(), QSize(860, 1050));
        QCOMPARE(window->view()->url().toString(QUrl::FullyEncoded).toLatin1(),
                 "data:text/html;base64," + html.toUtf8().toBase64());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(qAbs(window->geometry().center().x() - area.center().x()) <= 1, "not centred");

        // Same millisecond, same label: the second request fails and the first window stays.
        auto again = awaitJs(mainPage(), "invoke('open_print_window', [{ html: '<p>two</p>' }])");
        QVERIFY2(textOf(again, "err").startsWith("Window create error: "), again.dump().c_str());
        QCOMPARE(host_->printWindows().window(label), window);
        QCOMPARE(host_->printWindows().labels().size(), 1);

        // A millisecond later it is a window of its own.
        nowMs_ = 1760000000124;
        const QString second = openThroughDoor("<p>two</p>");
        QCOMPARE(second, QString("print_1760000000124"));
        QCOMPARE(host_->printWindows().labels().size(), 2);

        window->close();
        host_->printWindows().window(second)->close();
        QTRY_COMPARE(host_->printWindows().labels().size(), 0);
    }

    void printWindowRefusesBadArguments_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("no argument") << "[]"
                                     << "needs one argument record";
        QTest::newRow("a bare text") << "['<p>x</p>']"
                                     << "needs one argument record";
        QTest::newRow("no html field") << "[{ text: '<p>x</p>' }]"
                                       << "has no field html";
        QTest::newRow("html not a text") << "[{ html: 42 }]"
                                         << "html must be a text";
        QTest::newRow("html null") << "[{ html: null }]"
                                   << "html must be a text";
    }

    void printWindowRefusesBadArguments() {
        QFETCH(QString, args);
        QFETCH(QString, error);
        nowMs_ += 10;
        auto answer = awaitJs(mainPage(), "invoke('open_print_window', " + args + ")");
        const QString message = textOf(answer, "err");
        QVERIFY2(message.startsWith("open_print_window: ") && message.contains(error), qPrintable(message));
        QCOMPARE(host_->printWindows().labels().size(), 0);
    }

    void emptyDocumentOpensAnEmptyWindow() {
        nowMs_ += 10;
        const QString label = openThroughDoor("");
        QVERIFY(!label.isEmpty());
        PageWindow* window = host_->printWindows().window(label);
        QCOMPARE(window->view()->url().toString(), QString("data:text/html;base64,"));
        window->close();
        QTRY_COMPARE(host_->printWindows().labels().size(), 0);
    }

    void printWindowShowsIndianTextAsWritten() {
        const QString text = QString::fromUtf8("₹1,50,000 — शुल्क रसीद (फ़ीस)");
        const QString html = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Fee receipt</title>"
                             "<style>body { font: 36px sans-serif; margin: 40px; }</style></head>"
                             "<body><h1>Fee receipt</h1><p id=\"t\">" +
                             text + "</p></body></html>";
        nowMs_ += 10;
        const QString label = openThroughDoor(html);
        PageWindow* window = host_->printWindows().window(label);
        QVERIFY(window);
        // The address carries the UTF-8 bytes, and the page shows the letters themselves.
        QCOMPARE(window->view()->url().toString(QUrl::FullyEncoded).toLatin1(),
                 "data:text/html;base64," + html.toUtf8().toBase64());
        QTRY_COMPARE_WITH_TIMEOUT(evalJs(window->view()->page(), "document.getElementById('t') && "
                                                                 "document.getElementById('t').textContent")
                                      .toString(),
                                  text, kWait);
        QVERIFY(rendered(window).save("/tmp/sorvint-host-print-unicode.png"));
        window->close();
        QTRY_COMPARE(host_->printWindows().labels().size(), 0);
    }

    void largeDocumentOpens() {
        // An identity-card sheet of a whole class: a hundred cards, each with its own photo.
        evalJs(mainPage(), "window.__photo = " + jsText(photoDataUrl()));
        const QString build =
            "(function () { let cards = ''; for (let i = 1; i <= 120; i++) { cards += '<div class=\"card\">"
            "<img src=\"' + window.__photo + '\"><b>Roll ' + i + '</b> छात्र ₹500 — ID</div>'; } "
            "return '<!doctype html><html><head><meta charset=\"utf-8\"><title>ID cards</title><style>"
            ".card { display: inline-block; width: 250px; margin: 6px; border: 1px solid #333; font: 14px "
            "sans-serif; } img { width: 60px; height: 75px; }</style></head><body>' + cards + "
            "'<p id=\"end\">END</p></body></html>'; })()";
        evalJs(mainPage(), "window.__sheet = " + build);
        const int length = evalJs(mainPage(), "new Blob([window.__sheet]).size").toInt();
        QVERIFY2(length > 5'000'000, qPrintable(QString::number(length)));

        nowMs_ += 10;
        const QString label = PrintWindows::labelFor(nowMs_);
        auto answer = awaitJs(mainPage(), "invoke('open_print_window', [{ html: window.__sheet }])");
        QVERIFY2(answer.contains("ok"), answer.dump().c_str());
        PageWindow* window = host_->printWindows().window(label);
        QVERIFY(window);
        // Too long for an address: the window gets the same bytes from the host.
        QCOMPARE(window->view()->url(), printDocumentUrl(label));
        QTRY_VERIFY_WITH_TIMEOUT(
            evalJs(window->view()->page(),
                   "!!document.getElementById('end') && document.images.length === 120 && "
                   "Array.prototype.every.call(document.images, function (i) { return i.complete && "
                   "i.naturalWidth === 120; })")
                .toBool(),
            kWait);
        QCOMPARE(evalJs(window->view()->page(), "document.querySelector('.card').textContent").toString(),
                 QString::fromUtf8("Roll 1 छात्र ₹500 — ID"));
        QCOMPARE(evalJs(window->view()->page(), "document.characterSet").toString(), QString("UTF-8"));
        QVERIFY(rendered(window).save("/tmp/sorvint-host-print-large.png"));
        window->close();
        QTRY_COMPARE(host_->printWindows().labels().size(), 0);
        // Once the window is gone its document is no longer served.
        QVERIFY(!host_->printWindows().servedDocument(label));
    }

    void openPrintHtmlFallsBackToALink() {
        auto loaded = awaitJs(mainPage(), "new Promise(function (resolve, reject) { const s = "
                                          "document.createElement('script'); s.src = 'js/print.js'; s.onload "
                                          "= resolve; s.onerror = reject; document.head.appendChild(s); })");
        QVERIFY2(loaded.contains("ok"), loaded.dump().c_str());
        nowMs_ += 10;
        auto first = awaitJs(mainPage(), "openPrintHtml('<p>first</p>')");
        QVERIFY(first.contains("ok"));
        QCOMPARE(host_->printWindows().labels().size(), 1);

        // The same millisecond again: the host refuses, the page opens the document through a link.
        const int before = QApplication::topLevelWidgets().size();
        auto second = awaitJs(mainPage(), "openPrintHtml('<!doctype html><title>Second</title><p "
                                          "id=\"s\">second</p>')");
        QVERIFY2(second.contains("ok"), second.dump().c_str());
        QTRY_VERIFY(QApplication::topLevelWidgets().size() > before);
        PageWindow* opened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* pw = qobject_cast<PageWindow*>(w); pw && pw->windowTitle() == "Second")
                        opened = pw;
                return opened != nullptr;
            }(),
            kWait);
        QCOMPARE(opened->view()->url().scheme(), QString("blob"));
        opened->close();
        for (const QString& label : host_->printWindows().labels())
            host_->printWindows().window(label)->close();
        QTRY_COMPARE(host_->printWindows().labels().size(), 0);
    }

    void downloadsLandAsPlainFiles() {
        const QString folder = host_->downloads().folder();
        auto download = [&](const QString& name, const QString& content) {
            evalJs(mainPage(), "(function () { const a = document.createElement('a'); a.href = "
                               "URL.createObjectURL(new Blob([" +
                                   jsText(content) +
                                   "], { type: 'application/pdf' })); a.download = " + jsText(name) +
                                   "; document.body.appendChild(a); a.click(); a.remove(); })()");
        };
        QSignalSpy finished(&host_->downloads(), &Downloads::finished);
        download("../../x.pdf", "first");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        download("../../x.pdf", "second");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);

        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        for (const QString& f : files)
            QVERIFY2(!f.contains('/') && !f.contains('\\') && !f.startsWith('.'), qPrintable(f));
        const QString firstPath = finished[0][0].toString();
        const QString secondPath = finished[1][0].toString();
        QVERIFY(finished[0][1].toBool() && finished[1][1].toBool());
        QCOMPARE(QFileInfo(firstPath).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(firstPath != secondPath);
        QFile first(firstPath), second(secondPath);
        QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("first"));
        QCOMPARE(second.readAll(), QByteArray("second"));
        QVERIFY2(QFileInfo(firstPath).fileName().endsWith("x.pdf"), qPrintable(firstPath));
        // The window says where the file went: its name and the folder, with a way to open it.
        const QString said = host_->mainWindow().savedFileText();
        QVERIFY2(said.contains(QFileInfo(secondPath).fileName()), qPrintable(said));
        QVERIFY2(said.contains("Downloads folder") && said.contains(QDir::toNativeSeparators(folder)),
                 qPrintable(said));
        QVERIFY(host_->mainWindow().savedFileNotice()->isVisible());
        QVERIFY(host_->mainWindow().savedFileNotice()->findChild<QAbstractButton*>());
        QVERIFY(rendered(&host_->mainWindow()).save("/tmp/sorvint-host-saved-file.png"));
    }

    // An address that names no page shows the program's own page, in the frame, and the keyboard
    // and the mouse go back and forward as in a browser.
    void missingPageHasTheProgramsOwnPageAndAWayBack() {
        HostView* view = host_->mainWindow().view();
        const QUrl before = view->url();
        // Each step waits for its page to have loaded and started, not for the address alone.
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        auto arrived = [&](const QString& path) {
            return QTest::qWaitFor(
                [&] { return !loaded.isEmpty() && view->url().path() == path && pageIsReady(mainPage()); },
                kWait);
        };
        view->setUrl(QUrl("sorvint://app/reports/no-such-page.html"));
        QVERIFY(arrived("/reports/no-such-page.html"));
        QCOMPARE(evalJs(mainPage(), "document.querySelector('h1').textContent").toString(),
                 QString("This page is not available"));
        QCOMPARE(evalJs(mainPage(), "!!document.querySelector('.sidebar .nav-link[href=\"index.html\"]')")
                     .toBool(),
                 true);
        QCOMPARE(evalJs(mainPage(), "document.getElementById('toDashboard').href").toString(),
                 QString("sorvint://app/index.html"));
        QCOMPARE(
            evalJs(mainPage(), "getComputedStyle(document.querySelector('.sidebar')).position").toString(),
            QString("fixed")); // the style sheet came from the root, not from /reports/
        QVERIFY(rendered(&host_->mainWindow()).save("/tmp/sorvint-host-not-found.png"));

        QVERIFY(view->focusProxy());
        const struct {
            std::function<void()> act;
            QString path;
        } steps[] = {
            {[&] { QTest::keyClick(view->focusProxy(), Qt::Key_Left, Qt::AltModifier); }, before.path()},
            {[&] { QTest::keyClick(view->focusProxy(), Qt::Key_Right, Qt::AltModifier); },
             "/reports/no-such-page.html"},
            {[&] { QTest::mouseClick(view->focusProxy(), Qt::BackButton, {}, QPoint(400, 300)); },
             before.path()},
            {[&] { QTest::mouseClick(view->focusProxy(), Qt::ForwardButton, {}, QPoint(400, 300)); },
             "/reports/no-such-page.html"},
        };
        for (const auto& step : steps) {
            loaded.clear();
            step.act();
            QVERIFY2(arrived(step.path), qPrintable(step.path));
        }

        // F5 loads the page again: a mark left in it is gone.
        evalJs(mainPage(), "window.__mark = 1");
        loaded.clear();
        QTest::keyClick(view->focusProxy(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(pageIsReady(mainPage()), kWait);
        QCOMPARE(evalJs(mainPage(), "typeof window.__mark").toString(), QString("undefined"));

        // A script or image that is missing is refused plainly, not answered with a page.
        const auto missingScript = awaitJs(
            mainPage(), "fetch('js/no-such.js').then(r => r.ok ? 'served' : 'refused', () => 'refused')");
        QCOMPARE(textOf(missingScript, "ok"), QString("refused"));
        loaded.clear();
        view->setUrl(before);
        QVERIFY(arrived(before.path()));
    }

    // A link that asks for a new window (the profile page's "Backup & Restore") opens in the same one.
    void appLinkWithBlankTargetStaysInTheWindow() {
        HostView* view = host_->mainWindow().view();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        evalJs(
            mainPage(),
            "(function () { const a = document.createElement('a'); a.href = 'backup-data.html'; "
            "a.target = '_blank'; a.textContent = 'Backup'; a.style.cssText = 'position:fixed;left:0;top:0;"
            "width:300px;height:100px;z-index:99999;background:#ff0'; document.body.appendChild(a); })()");
        // Clicked as the user clicks it: a page's script alone may not open windows.
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(150, 50));
        QTRY_VERIFY_WITH_TIMEOUT(
            !loaded.isEmpty() && view->url().path() == "/backup-data.html" && pageIsReady(mainPage()), kWait);
        int visibleWindows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            visibleWindows += w->isVisible() && qobject_cast<PageWindow*>(w) ? 1 : 0;
        QCOMPARE(visibleWindows, 1);
        loaded.clear();
        view->back();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && view->url().path() == "/school-setup.html" &&
                                     pageIsReady(mainPage()),
                                 kWait);
    }

    // The right-click menu offers editing, nothing of the web view's own tools.
    void rightClickOffersEditingOnly() {
        HostView* view = host_->mainWindow().view();
        QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(600, 400));
        QMenu* menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), kWait);
        QList<QAction*> offered;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                offered << a;
        const QList<QAction*> expected{
            view->pageAction(QWebEnginePage::Cut), view->pageAction(QWebEnginePage::Copy),
            view->pageAction(QWebEnginePage::Paste), view->pageAction(QWebEnginePage::SelectAll)};
        QCOMPARE(offered, expected);
        menu->close();
    }

    // Date fields read day/month/year whatever the machine's regional setting (the test runs under
    // US English).
    void datesSpeakIndianEnglish() {
        QCOMPARE(qgetenv("LANG"), QByteArray("en_US.UTF-8"));
        QCOMPARE(evalJs(mainPage(), "navigator.language").toString(), QString("en-IN"));
        // The engine's own formats: the day first (5 April 2025), as Indian (and British) English write it.
        const QString shortDate = evalJs(mainPage(), "new Date(2025, 3, 5).toLocaleDateString()").toString();
        QVERIFY2(QRegularExpression("^0?5/0?4/2025$").match(shortDate).hasMatch(), qPrintable(shortDate));
        const QString locale =
            evalJs(mainPage(), "new Intl.DateTimeFormat().resolvedOptions().locale").toString();
        QVERIFY2(locale == "en-IN" || locale == "en-GB", qPrintable(locale));
        const QImage before = host_->mainWindow().grab().toImage();
        evalJs(mainPage(),
               "(function () { const d = document.createElement('input'); d.type = 'date'; "
               "d.id = '__date'; d.value = '2025-04-05'; d.style.cssText = 'position:fixed;top:8px;"
               "left:8px;z-index:99999;font-size:20px;width:260px'; document.body.appendChild(d); })()");
        // For the eye: the field drawn by the web view, once it shows.
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = host_->mainWindow().grab().toImage()) != before, kWait);
        QVERIFY(shown.save("/tmp/sorvint-host-date-field.png"));
        evalJs(mainPage(), "document.getElementById('__date').remove()");
    }

    void plainFileNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("climbing path") << "../../x.pdf"
                                       << "x.pdf";
        QTest::newRow("windows path") << "C:\\Windows\\evil.csv"
                                      << "evil.csv";
        QTest::newRow("reserved characters") << "a:b?c*<d>|\"e\".pdf"
                                             << "a_b_c__d___e_.pdf";
        QTest::newRow("control character") << QString("a\nb.csv") << "a_b.csv";
        QTest::newRow("hidden file") << ".bashrc"
                                     << "bashrc";
        QTest::newRow("trailing dots and spaces") << "report. . "
                                                  << "report";
        QTest::newRow("device name") << "CON.txt"
                                     << "_CON.txt";
        QTest::newRow("device name lower case") << "lpt1"
                                                << "_lpt1";
        QTest::newRow("only dots") << ".."
                                   << "download";
        QTest::newRow("empty") << ""
                               << "download";
        QTest::newRow("Indian name kept") << QString::fromUtf8("Sorvint_Backup_शाला_2025-04-05.json")
                                          << QString::fromUtf8("Sorvint_Backup_शाला_2025-04-05.json");
        QTest::newRow("overlong keeps extension") << QString(300, 'a') + ".pdf" << QString(196, 'a') + ".pdf";
    }

    void plainFileNames() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QCOMPARE(Downloads::plainFileName(given), expected);
    }

    void confirmAsksTheUser() {
        DialogAnswerer<QMessageBox> yes([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        evalJs(mainPage(), "window.__confirmed = null; setTimeout(function () { window.__confirmed = "
                           "confirm('Delete this class?'); }, 0); 0");
        QTRY_VERIFY_WITH_TIMEOUT(yes.seen(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(evalJs(mainPage(), "window.__confirmed").toString(), QString("true"),
                                  kWait);

        DialogAnswerer<QMessageBox> no([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
        evalJs(mainPage(), "window.__confirmed = null; setTimeout(function () { window.__confirmed = "
                           "confirm('Delete this class?'); }, 0); 0");
        QTRY_VERIFY_WITH_TIMEOUT(no.seen(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(evalJs(mainPage(), "String(window.__confirmed)").toString(),
                                  QString("false"), kWait);
    }

    void fileInputOpensTheFileChooser() {
        QTemporaryDir dir;
        QFile backup(dir.filePath("backup.json"));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write("{}");
        backup.close();
        const QVariant box =
            evalJs(mainPage(), "(function () { const i = document.createElement('input'); "
                               "i.type = 'file'; i.id = 'chooser'; i.style = 'position:fixed;"
                               "left:100px;top:100px;width:200px;height:40px;z-index:99999'; "
                               "document.body.appendChild(i); return [100, 100]; })()");
        QVERIFY(box.isValid());
        // The name is typed into the dialog's name field, as a user does. selectFile() leaves that
        // field alone once it has the keyboard focus, which the dialog gets whenever its window is
        // activated in time; then nothing was chosen. done() rather than accept(): accept() checks
        // the name against a folder listing that the dialog fills in the background.
        QStringList chosen;
        DialogAnswerer<QFileDialog> choose([&](QFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText("backup.json");
            chosen = dialog->selectedFiles();
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        // A file chooser needs a real click, as a user gives it.
        QTest::mouseClick(host_->mainWindow().view()->focusProxy(), Qt::LeftButton, {}, QPoint(150, 120));
        QTRY_VERIFY_WITH_TIMEOUT(choose.seen(), kWait);
        QCOMPARE(chosen, QStringList{QFileInfo(backup).absoluteFilePath()});
        QTRY_COMPARE_WITH_TIMEOUT(evalJs(mainPage(), "document.getElementById('chooser').files.length ? "
                                                     "document.getElementById('chooser').files[0].name : ''")
                                      .toString(),
                                  QString("backup.json"), kWait);
        evalJs(mainPage(), "document.getElementById('chooser').remove()");
    }

    // The backup page in the desktop program: the export lands in the Downloads folder under its
    // own name, whole; a file chosen through the host's chooser is read by the host itself (no
    // pieces through the bridge), and what is restored is the file as it was read, even when it
    // is replaced on disk before the restore.
    void backupFilesTravelBesideTheBridge() {
        host_->mainWindow().view()->setUrl(appUrl("backup-data.html"));
        // The address changes before the new page replaces the old one: wait for the page itself.
        QTRY_VERIFY_WITH_TIMEOUT(evalJs(mainPage(), "!!document.getElementById('restoreBtn') && "
                                                    "document.body.dataset.ready === '1'")
                                     .toBool(),
                                 kWait);
        const auto put = awaitJs(mainPage(), "invoke('dbPut', ['classes', { id: 7, name: 'Class 7' }])");
        QVERIFY2(put.contains("ok"), put.dump().c_str());

        QSignalSpy finished(&host_->downloads(), &Downloads::finished);
        evalJs(mainPage(), "document.getElementById('exportBtn').click()");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        QVERIFY(finished[0][1].toBool());
        const QString exported = finished[0][0].toString();
        QVERIFY2(QFileInfo(exported).fileName().startsWith("Sorvint_Backup_"), qPrintable(exported));
        QFile exportedFile(exported);
        QVERIFY(exportedFile.open(QIODevice::ReadOnly));
        const auto data = sorvint::Json::parse(exportedFile.readAll().toStdString());
        QCOMPARE(textOf(data["stores"]["classes"].back(), "name"), QString("Class 7"));

        QTemporaryDir dir;
        const QString path = dir.filePath("chosen.json");
        auto write = [&](const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        write(
            R"({"version":3,"stores":{"classes":[{"id":100,"name":"Chosen A"},{"id":101,"name":"Chosen B"}]}})");
        evalJs(mainPage(), "window.__pieces = 0; (function () { const send = window.restoreUploadChunk; "
                           "window.restoreUploadChunk = function () { window.__pieces += 1; "
                           "return send.apply(null, arguments); }; })()");
        const QVariantList box =
            evalJs(mainPage(), "(function () { const z = document.getElementById('dropZone'); "
                               "z.scrollIntoView(); const r = z.getBoundingClientRect(); "
                               "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .toList();
        QCOMPARE(box.size(), 2);
        DialogAnswerer<QFileDialog> choose([&](QFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText("chosen.json");
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        QTest::mouseClick(host_->mainWindow().view()->focusProxy(), Qt::LeftButton, {},
                          QPoint(box[0].toInt(), box[1].toInt()));
        QTRY_VERIFY_WITH_TIMEOUT(choose.seen(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            evalJs(mainPage(), "document.getElementById('infoRecords').textContent").toString(),
            QString("2 records (1 stores)"), kWait);
        QCOMPARE(evalJs(mainPage(), "window.__pieces").toInt(), 0);

        write(R"({"version":3,"stores":{"classes":[{"id":100,"name":"Replaced"}]}})");
        evalJs(mainPage(), "document.getElementById('restoreBtn').click()");
        QTRY_VERIFY_WITH_TIMEOUT(evalJs(mainPage(), "!!document.querySelector('.confirm-delete')").toBool(),
                                 kWait);
        evalJs(mainPage(), "document.querySelector('.confirm-delete').click()");
        QTRY_COMPARE_WITH_TIMEOUT(
            evalJs(mainPage(), "document.getElementById('restoreLabel').textContent").toString(),
            QString("Complete!"), kWait);
        auto restored = awaitJs(mainPage(), "invoke('dbGetAll', ['classes'])");
        QStringList names;
        for (const auto& c : restored["ok"])
            names << textOf(c, "name");
        QVERIFY2(names.contains("Chosen A") && names.contains("Chosen B") && !names.contains("Replaced"),
                 qPrintable(names.join(", ")));
    }

    void windowPrintAsksThePrintDialog() {
        DialogAnswerer<QPrintDialog> cancel([](QPrintDialog* dialog) { dialog->reject(); });
        evalJs(mainPage(), "setTimeout(function () { window.print(); }, 0); 0");
        QTRY_VERIFY_WITH_TIMEOUT(cancel.seen(), kWait);
        QTRY_VERIFY(!host_->mainWindow().view()->isPrinting());
    }

    void documentThatClosesItselfWaitsForItsPrintDialog() {
        // What the identity-card sheet does: print once loaded, then close its own window.
        nowMs_ += 10;
        const QString label =
            openThroughDoor("<!doctype html><title>Cards</title><p>cards</p><script>"
                            "window.onload = function () { setTimeout(function () { window.print(); "
                            "window.close(); }, 100); };</script>");
        QPointer<PageWindow> window = host_->printWindows().window(label);
        QVERIFY(window);
        QSignalSpy closeAsked(window->view()->page(), &QWebEnginePage::windowCloseRequested);
        QTRY_VERIFY_WITH_TIMEOUT(closeAsked.size() == 1, kWait);
        QVERIFY2(window && window->isVisible(), "the window closed under its print dialog");
        QVERIFY(window->view()->isPrinting());
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(window.isNull());
    }

    // What pdfinfo says of a PDF file.
    static QString pdfInfo(const QString& path) {
        QProcess info;
        info.start("pdfinfo", {path});
        if (!info.waitForFinished(kWait))
            return {};
        return QString::fromUtf8(info.readAllStandardOutput());
    }
    static int pdfPages(const QString& info) {
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Its first page's size in whole millimetres.
    static QSize pdfPageMm(const QString& info) {
        const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
        if (!m.hasMatch())
            return {};
        return QSize(qRound(m.captured(1).toDouble() * 25.4 / 72),
                     qRound(m.captured(2).toDouble() * 25.4 / 72));
    }
    // The first page as an image, for the eye.
    static void pdfImage(const QString& pdf, const QString& pngBase, int page = 1) {
        QProcess::execute("pdftoppm", {"-r", "60", "-png", "-singlefile", "-f", QString::number(page), "-l",
                                       QString::number(page), pdf, pngBase});
    }

    // Both receipts of the office in the desktop program: "Print" opens the receipt in a print
    // window that asks the print dialog by itself, and "PDF Download" saves an A5 PDF in the
    // Downloads folder, which the window names.
    void receiptsPrintAndSaveInTheDesktopProgram_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("fee receipt") << "finance.html"
                                     << "showReceiptModal(window.__feePayment)"
                                     << "FEE RECEIPT"
                                     << "Receipt-RCP-0007.pdf";
        QTest::newRow("transport receipt") << "transport.html"
                                           << "showReceiptModal([window.__transportPayment])"
                                           << "TRANSPORT FEE RECEIPT"
                                           << "Transport-Receipt-TR-0003.pdf";
    }
    void receiptsPrintAndSaveInTheDesktopProgram() {
        QFETCH(QString, page);
        QFETCH(QString, show);
        QFETCH(QString, heading);
        QFETCH(QString, fileName);
        QVERIFY(showPage(page));
        const qint64 classId = addRecord("classes", "{ name: 'Class 6', sections: ['A'] }");
        const qint64 student = addRecord(
            "students",
            QString("{ name: 'Meena Kumari', fatherName: 'Ramesh', rollNo: '4', classId: %1 }").arg(classId));
        const qint64 route = addRecord("transportRoutes", "{ name: 'Route 2 - Sanganer' }");
        QVERIFY(classId && student && route);
        QVERIFY(addRecord("studentTransport",
                          QString("{ studentId: %1, routeId: %2, fee: 650, joinMonth: 3, joinYear: 2025 }")
                              .arg(student)
                              .arg(route)));
        const qint64 fee =
            addRecord("feePayments", QString("{ studentId: %1, amount: 4500, date: '2025-08-10', "
                                             "receiptNo: 'RCP-0007', installment: 1, mode: 'Cash', "
                                             "remarks: '', classId: %2 }")
                                         .arg(student)
                                         .arg(classId));
        const qint64 transport =
            addRecord("transportPayments",
                      QString("{ studentId: %1, month: 6, year: 2025, amount: 650, date: '2025-08-10', "
                              "receiptNo: 'TR-0003', mode: 'Cash', remarks: '', routeId: %2 }")
                          .arg(student)
                          .arg(route));
        QVERIFY(fee && transport);
        evalJs(mainPage(),
               QString("window.__feePayment = %1; window.__transportPayment = %2").arg(fee).arg(transport));
        auto shown = awaitJs(mainPage(), show);
        QVERIFY2(shown.contains("ok"), shown.dump().c_str());

        // Print: the print window asks the system print dialog for its receipt.
        QSignalSpy opened(&host_->printWindows(), &PrintWindows::opened);
        auto seen = std::make_unique<PrintDialogSeen>(nullptr);
        evalJs(mainPage(), "document.getElementById('receiptPrintBtn').click()");
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kWait);
        QPointer<PageWindow> print = host_->printWindows().window(opened[0][0].toString());
        QVERIFY(print);
        QTRY_VERIFY_WITH_TIMEOUT(seen->dialog, kWait);
        QCOMPARE(seen->dialog->parentWidget(), static_cast<QWidget*>(print.data()));
        QCOMPARE(
            evalJs(print->view()->page(), "document.querySelector('.rc-heading').textContent").toString(),
            heading);
        seen->dialog->reject();
        QTRY_VERIFY(!print->view()->isPrinting());
        print->close();
        QTRY_VERIFY(print.isNull());

        // PDF Download: an A5 page in the Downloads folder, and the window says where.
        QSignalSpy finished(&host_->downloads(), &Downloads::finished);
        evalJs(mainPage(), "document.getElementById('receiptPdfBtn').click()");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        QVERIFY(finished[0][1].toBool());
        const QString path = finished[0][0].toString();
        QCOMPARE(QFileInfo(path).fileName(), fileName);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(host_->downloads().folder()).absoluteFilePath());
        QCOMPARE(host_->printWindows().labels().size(), 0);
        const QString info = pdfInfo(path);
        QCOMPARE(pdfPages(info), 1);
        QCOMPARE(pdfPageMm(info), QSize(148, 210));
        pdfImage(path, "/tmp/sorvint-host-" + QFileInfo(fileName).completeBaseName());
        const QString said = host_->mainWindow().savedFileText();
        QVERIFY2(said.startsWith("Saved \"" + fileName + "\"") && said.contains("Downloads folder"),
                 qPrintable(said));
        QVERIFY(rendered(&host_->mainWindow())
                    .save("/tmp/sorvint-host-" + QFileInfo(fileName).completeBaseName() + "-saved.png"));
    }

    // A document shown in a print window without a print step of its own is printed by Ctrl+P or
    // from the right-click menu.
    void printWindowPrintsOnCtrlPAndFromItsMenu() {
        nowMs_ += 10;
        const QString label = openThroughDoor("<!doctype html><title>Receipt</title><p>receipt</p>");
        QPointer<PageWindow> window = host_->printWindows().window(label);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->view()->focusProxy() && window->view()->page()->url().isValid() &&
                                     evalJs(window->view()->page(), "document.readyState").toString() ==
                                         "complete",
                                 kWait);
        {
            DialogAnswerer<QPrintDialog> cancel([](QPrintDialog* dialog) { dialog->reject(); });
            QTest::keyClick(window->view()->focusProxy(), Qt::Key_P, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(cancel.seen(), kWait);
            QTRY_VERIFY(!window->view()->isPrinting());
        }
        {
            std::unique_ptr<QMenu> menu(window->view()->createEditMenu(nullptr));
            QAction* print = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QString::fromUtf8("Print…"))
                    print = action;
            QVERIFY(print);
            QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
            DialogAnswerer<QPrintDialog> cancel([](QPrintDialog* dialog) { dialog->reject(); });
            print->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(cancel.seen(), kWait);
            QTRY_VERIFY(!window->view()->isPrinting());
        }
        // The program's own pages keep their menu for editing only.
        std::unique_ptr<QMenu> mainMenu(host_->mainWindow().view()->createEditMenu(nullptr));
        for (QAction* action : mainMenu->actions())
            QVERIFY(!action->text().startsWith("Print"));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    // The identity-card sheet printed from the desktop program ("Print to File" on A4 paper) has
    // the pages of the PDF: whole rows of cards, eight Classic cards a page, 46 cards on 6 pages.
    void printedCardSheetKeepsWholeRowsOnItsPages() {
        QVERIFY(showPage("id-card.html"));
        auto school = awaitJs(
            mainPage(), "saveSchoolInfo({ name: 'Saraswati Vidya Mandir Senior Secondary "
                        "School', address: 'Plot 14, Sector 5, Near Central Park, Malviya Nagar, "
                        "Jaipur, Rajasthan 302017', contact1: '0141 2520000', contact2: '9829012345' })");
        QVERIFY2(school.contains("ok"), school.dump().c_str());
        const qint64 classId = addRecord("classes", "{ name: 'Class 8', sections: ['A', 'B'] }");
        QVERIFY(classId);
        evalJs(mainPage(), "window.__photo = " + jsText(photoDataUrl()));
        auto seeded =
            awaitJs(mainPage(),
                    QString("(async function () { for (let i = 1; i <= 46; i++) await invoke('dbAdd', "
                            "['students', { name: 'Student Name ' + i + ' Kumar', rollNo: String(i), "
                            "classId: %1, section: i % 2 ? 'A' : 'B', fatherName: 'Ramesh Chandra Sharma', "
                            "motherName: 'Sunita Devi Sharma', dob: '2012-05-14', fatherPhone: '9876543210', "
                            "motherPhone: '9123456780', address: 'House 22, Ward 7, Near Shiv Mandir, "
                            "Behind Government School, Sanganer, Jaipur, Rajasthan 302029', photo: "
                            "window.__photo }]); return 46; })()")
                        .arg(classId));
        QVERIFY2(seeded.contains("ok"), seeded.dump().c_str());
        QVERIFY(showPage("id-card.html"));
        evalJs(mainPage(), QString("(function () { const c = document.getElementById('cls'); c.value = '%1'; "
                                   "c.dispatchEvent(new Event('change')); })()")
                               .arg(classId));
        QTRY_COMPARE_WITH_TIMEOUT(
            evalJs(mainPage(), "document.querySelectorAll('#cardsGrid .idc-card').length").toInt(), 46,
            kWait);

        // The clerk prints to a file on A4 paper from the sheet's own print dialog.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("cards.pdf");
        DialogAnswerer<QPrintDialog> toFile([&](QPrintDialog* dialog) {
            QPrinter* printer = dialog->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            dialog->done(QDialog::Accepted);
        });
        QSignalSpy opened(&host_->printWindows(), &PrintWindows::opened);
        evalJs(mainPage(), "document.getElementById('printBtn').click()");
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kWait);
        QPointer<PageWindow> window = host_->printWindows().window(opened[0][0].toString());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(toFile.seen(), kWait);
        // The sheet closes itself once its printing has ended: 46 cards with their photos take a
        // while on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10 * kWait);
        const QString info = pdfInfo(pdf);
        QCOMPARE(pdfPageMm(info), QSize(210, 297));
        for (int page : {1, 6})
            pdfImage(pdf, "/tmp/sorvint-host-id-cards-print-" + QString::number(page), page);
        QCOMPARE(pdfPages(info), 6);
    }

    // A snapshot looked at read-only in the desktop program: every page names it with the way
    // back, its records and its photos are shown, a save is refused, and the way back shows the
    // live records again. The snapshot is taken as the program takes one (an online backup of the
    // store, standing alone, with what the list shows of it).
    void readOnlyCopyInTheDesktopProgram() {
        auto saved = awaitJs(mainPage(),
                             "saveStudent({ name: 'Copied Girl', photo: " + jsText(photoDataUrl()) + " })");
        QVERIFY2(saved.contains("ok"), saved.dump().c_str());
        const qint64 id = saved["ok"].get<qint64>();
        const QString name = "20261216-050306-000-daily.sqlite";
        QVERIFY(QDir(dataDir_.path()).mkpath("snapshots"));
        const QString file = dataDir_.filePath("snapshots/" + name);
        QCOMPARE(QProcess::execute("sqlite3",
                                   {dataDir_.filePath("SorvintSchoolDB.sqlite"), ".backup '" + file + "'"}),
                 0);
        QCOMPARE(
            QProcess::execute(
                "sqlite3",
                {file,
                 "PRAGMA journal_mode=DELETE; CREATE TABLE sorvint_snapshot (key TEXT PRIMARY KEY, value "
                 "TEXT NOT NULL); INSERT INTO sorvint_snapshot VALUES ('at', '2026-12-16T05:03:06.000Z'), "
                 "('kind', 'daily'), ('why', 'Daily'), ('day', '2026-12-16'), ('counts', '{}');"}),
            0);
        // The live records move on: the photo goes, the name changes.
        auto changed = awaitJs(
            mainPage(), QString("getStudent(%1).then(function (s) { s.name = 'Live Girl'; s.photo = ''; "
                                "return saveStudent(s); })")
                            .arg(id));
        QVERIFY2(changed.contains("ok"), changed.dump().c_str());

        auto opened = awaitJs(mainPage(), "openSnapshotReadOnly(" + jsText(name) + ")");
        const QString label = textOf(opened["ok"], "label");
        QVERIFY2(label.startsWith("snapshot of 16/12/2026 ") && label.endsWith(", Daily"),
                 opened.dump().c_str());
        // Whatever happens below, the tests after this one find the live records.
        const QString startPage = host_->mainWindow().view()->url().path().mid(1);
        const auto back = qScopeGuard([this, startPage] {
            awaitJs(mainPage(), "closeReadOnlyCopy()");
            showPage(startPage);
        });
        for (const QString page : {"students.html", "academic.html", "backup-data.html"}) {
            QVERIFY2(showPage(page), qPrintable(page));
            QTRY_VERIFY_WITH_TIMEOUT(evalJs(mainPage(), "!!document.getElementById('copyBanner')").toBool(),
                                     kWait);
            QVERIFY2(evalJs(mainPage(), "document.getElementById('copyBanner').textContent")
                         .toString()
                         .contains(label),
                     qPrintable(page));
        }
        auto student = awaitJs(mainPage(), QString("getAllStudents().then(function (all) { return all.filter("
                                                   "function (s) { return s.id === %1; })[0]; })")
                                               .arg(id));
        QCOMPARE(textOf(student["ok"], "name"), QString("Copied Girl"));
        const QString address = textOf(student["ok"], "photo");
        QVERIFY2(address.startsWith("photo/"), qPrintable(address));
        auto size = awaitJs(mainPage(), "new Promise(function (resolve, reject) { const img = new Image(); "
                                        "img.onload = function () { resolve(img.naturalWidth + 'x' + "
                                        "img.naturalHeight); }; img.onerror = reject; img.src = " +
                                            jsText(address) + "; })");
        QCOMPARE(textOf(size, "ok"), QString("120x150"));
        auto refused = awaitJs(mainPage(), "saveClass({ name: 'Class From Copy' })");
        QCOMPARE(textOf(refused, "err"),
                 "This is a read-only copy (" + label + "); go back to the live records to change anything");

        evalJs(mainPage(),
               "window.__beforeBack = true; document.querySelector('#copyBanner button').click()");
        QTRY_VERIFY_WITH_TIMEOUT(evalJs(mainPage(), "!window.__beforeBack && !!document.body && "
                                                    "document.body.dataset.ready === '1'")
                                     .toBool(),
                                 kWait);
        QCOMPARE(evalJs(mainPage(), "!!document.getElementById('copyBanner')").toBool(), false);
        auto live = awaitJs(mainPage(), QString("getStudent(%1)").arg(id));
        QCOMPARE(textOf(live["ok"], "name"), QString("Live Girl"));
        auto classes =
            awaitJs(mainPage(), "getAllClasses().then(function (all) { return all.filter(function (c) "
                                "{ return c.name === 'Class From Copy'; }).length; })");
        QVERIFY2(classes["ok"] == sorvint::Json(0), classes.dump().c_str());
    }

    // Last, since it closes the main window. Qt ends the program when the last window that has
    // WA_QuitOnClose closes (it says so only inside exec(), which a test does not run).
    // A program that cannot start says why in a message box, and ends with status 1 once it is
    // closed. A second copy on the open program's data folder leaves that program's files alone.
    void startFailuresAreShownInAMessageBox_data() {
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("textParts");
        QTest::newRow("second copy") << dataDir_.path() << "Sorvint School is already open"
                                     << QStringList{"already open",
                                                    QDir::toNativeSeparators(dataDir_.path())};
        QTest::newRow("no data folder")
            << "/dev/null/sorvint"
            << "Sorvint School cannot start" << QStringList{"/dev/null/sorvint", "data folder", "restore"};
    }

    void startFailuresAreShownInAMessageBox() {
        QFETCH(QString, dataDir);
        QFETCH(QString, title);
        QFETCH(QStringList, textParts);
        QVERIFY(QDir(dataDir_.path()).mkpath("backup-work"));
        const QString workFile = dataDir_.filePath("backup-work/upload-open.json");
        QFile work(workFile);
        QVERIFY(work.open(QIODevice::WriteOnly));
        work.close();

        QString shownTitle, shownText;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownTitle = box->windowTitle();
            shownText = box->text();
            box->done(QMessageBox::Close);
        });
        closer.start(50);
        HostOptions options;
        options.dataDir = dataDir;
        options.downloadsDir = downloadsDir_.filePath("Downloads");
        QCOMPARE(runProgram(options), 1);
        closer.stop();
        QCOMPARE(shownTitle, title);
        for (const QString& part : textParts)
            QVERIFY2(shownText.contains(part, Qt::CaseInsensitive), qPrintable(shownText));
        QVERIFY(QFile::exists(workFile));
        QVERIFY(QFile::remove(workFile));
        // The program that owns the folder still works.
        QCOMPARE(evalJs(mainPage(), "isDesktopHost()").toBool(), true);
    }

    // The second folder in the desktop program: the clerk sets it on the Backup page and the day's
    // snapshot is copied there; once the drive is gone, the next day's snapshot is kept in the data
    // folder all the same and the dashboard says why the copy could not be made.
    void secondFolderThatDisappears() {
        auto usb = std::make_unique<QTemporaryDir>();
        QVERIFY(usb->isValid());
        const QString folder = usb->path();
        QVERIFY(awaitJs(mainPage(), "loadSchoolInfo().then(function (s) { return s || saveSchoolInfo({ name: "
                                    "'Second Folder School', address: '' }); })")
                    .contains("ok"));
        QVERIFY(showPage("backup-data.html"));
        const QString today = evalJs(mainPage(), "todayLocalDate()").toString();
        evalJs(mainPage(), "document.getElementById('secondFolderPath').value = " + jsText(folder) +
                               "; document.getElementById('saveSecondFolder').click(); 0");
        const QDir copies(QDir(folder).filePath("Sorvint School snapshots"));
        QTRY_VERIFY_WITH_TIMEOUT(!copies.entryList({"*.sqlite"}, QDir::Files).isEmpty(), kWait);

        usb.reset(); // the drive is taken away
        QVERIFY(!QDir(folder).exists());
        const QString tomorrow = QDate::fromString(today, Qt::ISODate).addDays(1).toString(Qt::ISODate);
        const auto started = awaitJs(mainPage(), "invoke('takeDailySnapshot', [" + jsText(tomorrow) + "])");
        QVERIFY2(started == (sorvint::Json{{"ok", {{"taken", true}}}}), started.dump().c_str());
        const QString problem = "invoke('secondFolderStatus', [" + jsText(tomorrow) +
                                "]).then(function (s) { return s.problem; })";
        QTRY_VERIFY_WITH_TIMEOUT(awaitJs(mainPage(), problem)["ok"].is_string(), kWait);
        const auto kept = awaitJs(mainPage(), "invoke('listSnapshots', []).then(function (l) { return "
                                              "l.filter(function (s) { return s.day === " +
                                                  jsText(tomorrow) + " && s.kind === 'daily'; }).length; })");
        QVERIFY2(kept == (sorvint::Json{{"ok", 1}}), kept.dump().c_str());

        QVERIFY(showPage("index.html"));
        const QString line =
            evalJs(mainPage(), "document.getElementById('safetyLine').textContent").toString();
        QVERIFY2(line.contains("The copy to the second folder could not be made: the folder " + folder +
                               " is not there"),
                 qPrintable(line));
        QVERIFY(evalJs(mainPage(), "!document.getElementById('safetyLine').classList.contains('hidden')")
                    .toBool());
        QVERIFY(rendered(&host_->mainWindow()).save("/tmp/sorvint-host-second-folder.png"));
        QVERIFY(awaitJs(mainPage(), "invoke('setSecondFolder', ['', " + jsText(today) + "])").contains("ok"));
    }

    void printWindowOutlivesTheMainWindow() {
        QVERIFY(QApplication::quitOnLastWindowClosed());
        nowMs_ += 10;
        const QString label = openThroughDoor("<p>still printing</p>");
        QPointer<PageWindow> print = host_->printWindows().window(label);
        QVERIFY(print);
        QVERIFY(print->isWindow() && !print->parentWidget());
        QVERIFY(print->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(host_->mainWindow().testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(host_->mainWindow().close());
        QVERIFY(print && print->isVisible());
        print->close();
        QTRY_VERIFY(print.isNull());
    }
};

int main(int argc, char** argv) {
    prepareApplication();
    QApplication app(argc, argv);
    HostTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_host.moc"
