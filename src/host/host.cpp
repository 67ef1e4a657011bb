#include "host.h"

#include "app_scheme.h"
#include "bridge.h"
#include "chosen_files.h"
#include "downloads.h"
#include "page_window.h"

#include "api/dispatcher.h"
#include "api/engine.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QWebEngineProfile>

namespace sorvint::host {

namespace {
const WindowShape kMainWindow{QStringLiteral("main"), QStringLiteral("Sorvint School Management"),
                              QSize(1280, 800), QSize(1024, 650)};
} // namespace

void prepareApplication() {
    registerAppScheme();
    // Indian English whatever the machine's regional setting: date fields read day/month/year. The
    // web engine takes its language from the default locale and from --lang, both read once when it
    // starts, so they are set before anything of it exists.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::India));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang="))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --lang=en-IN").trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("com.sorvint.school"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.1"));
}

Host::Host(const HostOptions& options) {
    engine_ = std::make_unique<Engine>(options.dataDir.toStdString());
    dispatcher_ = std::make_unique<Dispatcher>(*engine_);
    registerAllCommands(*dispatcher_);

    // A named profile keeps its storage on disk; it lives beside the record store so that one
    // folder holds everything the program keeps.
    const QDir dataDir(options.dataDir);
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("sorvint"));
    profile_->setPersistentStoragePath(dataDir.filePath(QStringLiteral("webview")));
    profile_->setCachePath(dataDir.filePath(QStringLiteral("webview-cache")));
    // The pages come from the executable: a disk cache could only serve an older version of them.
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setHttpAcceptLanguage(QStringLiteral("en-IN,en"));

    chosenFiles_ = std::make_unique<ChosenFiles>();
    PageSetup setup;
    setup.profile = profile_.get();
    setup.chosenFiles = chosenFiles_.get();
    setup.openWindow = [this](const PageSetup& opener) { return openPageWindow(opener); };
    printWindows_ = std::make_unique<PrintWindows>(setup, options.clock);
    schemeHandler_ = std::make_unique<AppSchemeHandler>(*engine_, *printWindows_);
    profile_->installUrlSchemeHandler(kScheme, schemeHandler_.get());
    downloads_ = std::make_unique<Downloads>(*profile_, options.downloadsDir);
    bridge_ = std::make_unique<Bridge>(*dispatcher_, *printWindows_, *chosenFiles_);

    setup.bridge = bridge_.get();
    mainWindow_ = std::make_unique<PageWindow>(setup, kMainWindow);
    // The pages cannot know where the program put a file: the window says so itself.
    QObject::connect(downloads_.get(), &Downloads::finished, mainWindow_.get(),
                     [this](const QString& path, bool ok) { mainWindow_->showSavedFile(path, ok); });
}

Host::~Host() {
    mainWindow_.reset();
    for (const auto& window : pageWindows_)
        delete window.data();
}

void Host::start() {
    mainWindow_->view()->setUrl(appUrl(QStringLiteral("index.html")));
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

HostView* Host::openPageWindow(const PageSetup& setup) {
    auto* window = new PageWindow(setup, WindowShape{QString(), QString(), kMainWindow.size, {}});
    window->setAttribute(Qt::WA_DeleteOnClose);
    pageWindows_.removeAll(nullptr);
    pageWindows_.append(window);
    window->show();
    return window->view();
}

} // namespace sorvint::host
