#pragma once

#include "../store/record_store.h"

namespace sorvint {

// What the student register draws from: {"classes": [{id, name}] by name in plain text order,
// "students": every student in register order (class name, then natural roll order), each photo as
// its image address}.
Json studentRegister(RecordStore& store);

} // namespace sorvint
