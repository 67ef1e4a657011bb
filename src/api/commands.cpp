#include "dispatcher.h"

namespace sorvint {

void registerStoreCommands(Dispatcher& d);

// Each subsystem registers its own commands here.
void registerAllCommands(Dispatcher& d) { registerStoreCommands(d); }

} // namespace sorvint
