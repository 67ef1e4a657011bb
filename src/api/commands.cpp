#include "dispatcher.h"

namespace sorvint {

void registerStoreCommands(Dispatcher& d);
void registerStudentsCommands(Dispatcher& d);

// Each subsystem registers its own commands here.
void registerAllCommands(Dispatcher& d) {
    registerStoreCommands(d);
    registerStudentsCommands(d);
}

} // namespace sorvint
