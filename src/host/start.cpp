/*
 * Runs the host and turns any standard exception that escapes its start or its event loop into a
 * line on the error output and a modal message box. Both failure texts name the data folder.
 */
#include "start.h"

#include "api/folder_lock.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace sorvint::host {

StartFailureText startFailureText(const QString& dataDir, const std::exception& error) {
    const QString reason = QString::fromStdString(error.what());
    // A folder lock held by another copy gets its own title and advice. Every other exception
    // falls through to the general records message, which quotes its what() text.
    if (dynamic_cast<const FolderInUse*>(&error))
        return {QStringLiteral("Sorvint School is already open"),
                QStringLiteral("Sorvint School is already open on this computer, with the data folder\n%1\n\n"
                               "Use the window that is open; to start afresh, close it first.")
                    .arg(QDir::toNativeSeparators(dataDir))};
    return {QStringLiteral("Sorvint School cannot start"),
            QStringLiteral(
                "The school's records could not be opened.\n\nData folder: %1\n\nWhat went wrong: %2\n\n"
                "Check that the folder exists and can be written to, and that the disk is not "
                "full; then start the program again. If the record file is damaged, move it "
                "out of the folder and restore your latest backup.")
                .arg(QDir::toNativeSeparators(dataDir), reason)};
}

int runProgram(const HostOptions& options) {
    try {
        // The host lives inside the try, so its destructor runs during unwinding, before the
        // message box is shown.
        Host host(options);
        host.start();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kStartFailure, e.what());
        // Flushed before the box opens, because exec blocks until the user closes it.
        std::fflush(stderr);
        const StartFailureText shown = startFailureText(options.dataDir, e);
        QMessageBox box(QMessageBox::Critical, shown.title, shown.text, QMessageBox::Close);
        box.exec();
        return 1;
    }
}

} // namespace sorvint::host
