/*
 * Declares each subsystem's registration function and calls all of them on one dispatcher.
 * Dispatcher::add assigns by name, so a name registered twice keeps the later handler. The order
 * of these calls therefore decides which handler wins a clash.
 */
#include "dispatcher.h"

namespace sorvint {

void registerStoreCommands(Dispatcher& d);
void registerStudentsCommands(Dispatcher& d);
void registerFrameCommands(Dispatcher& d);
void registerAcademicCommands(Dispatcher& d);
void registerBackupCommands(Dispatcher& d);
void registerExamsCommands(Dispatcher& d);
void registerFeesCommands(Dispatcher& d);
void registerReportsCommands(Dispatcher& d);
void registerPreviewCommands(Dispatcher& d);
void registerSafetyCommands(Dispatcher& d);
void registerUndoCommands(Dispatcher& d);
void registerViewCommands(Dispatcher& d);

// Each subsystem registers its own commands here.
void registerAllCommands(Dispatcher& d) {
    registerStoreCommands(d);
    registerStudentsCommands(d);
    registerFrameCommands(d);
    registerAcademicCommands(d);
    registerBackupCommands(d);
    registerExamsCommands(d);
    registerFeesCommands(d);
    registerReportsCommands(d);
    registerPreviewCommands(d);
    registerSafetyCommands(d);
    registerUndoCommands(d);
    registerViewCommands(d);
}

} // namespace sorvint
