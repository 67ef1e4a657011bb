#pragma once

#include "host.h"

#include <QString>

namespace sorvint::host {

// What the program printed when it could not start, on its error output, before any reason.
inline constexpr char kStartFailure[] = "error while running Sorvint School application";

// Opens the main window and runs the program until its last window closes; answers its exit
// status. When the program cannot start (another copy owns the data folder, the record store
// cannot be opened) the reason goes to the error output and into a message box that says what
// happened, where, and what to do; the answer is then 1 once the box is closed.
int runProgram(const HostOptions& options);

// The message box's title and text for a failure at start.
struct StartFailureText {
    QString title;
    QString text;
};
StartFailureText startFailureText(const QString& dataDir, const std::exception& error);

} // namespace sorvint::host
