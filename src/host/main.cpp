// Sorvint School: the desktop program. Opens the main window on the dashboard; ends when its last
// window closes.
#include "downloads.h"
#include "host.h"

#include "server/data_dir.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

const char kStartFailure[] = "error while running Sorvint School application";

void reportFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Qt stops the program after a fatal message (no display, no web view): say what it was.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", kStartFailure, qPrintable(message));
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(reportFatal);
    sorvint::host::prepareApplication();
    QApplication app(argc, argv);
    try {
        sorvint::host::HostOptions options;
        options.dataDir = QString::fromStdString(sorvint::defaultDataDir());
        options.downloadsDir = sorvint::host::userDownloadsFolder();
        sorvint::host::Host host(options);
        host.start();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kStartFailure, e.what());
        return 1;
    }
}
