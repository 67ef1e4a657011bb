#pragma once

#include "json.h"

#include <string>

namespace sorvint {

// A field as text: text as it is, a number as written, anything else empty.
std::string fieldTextOf(const Json& record, const char* name);

} // namespace sorvint
