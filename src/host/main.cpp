// Sorvint School: the desktop program. Opens the main window on the dashboard; ends when its last
// window closes.
#include "downloads.h"
#include "start.h"

#include "api/data_dir.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QtMessageHandler qtHandler = nullptr;

void reportFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qtHandler)
        qtHandler(type, context, message);
    // A fatal message (no display, no web view) would abort the program: end it plainly instead.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", sorvint::host::kStartFailure);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    qtHandler = qInstallMessageHandler(reportFatal);
    sorvint::host::prepareApplication();
    QApplication app(argc, argv);
    sorvint::host::HostOptions options;
    try {
        options.dataDir = QString::fromStdString(sorvint::defaultDataDir());
        options.downloadsDir = sorvint::host::userDownloadsFolder();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", sorvint::host::kStartFailure, e.what());
        return 1;
    }
    return sorvint::host::runProgram(options);
}
