#pragma once

#include "decimal_text.h"
#include "json.h"

#include <string_view>

namespace sorvint {

// A mark or a maximum as a record holds it, for every result and report: a number counts as
// itself, text that reads as a number ("7.5") as that number, and anything else (missing, null,
// other text, a yes/no) as 0.
Decimal storedNumber(const Json& record, std::string_view field);

// Whether the record holds anything under the field (neither missing nor null).
bool holdsValue(const Json& record, std::string_view field);

} // namespace sorvint
