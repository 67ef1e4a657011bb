#pragma once

#include "../store/record_store.h"

#include <chrono>
#include <string>
#include <string_view>

namespace sorvint {

// A date as the pages show it: a calendar day (or the day of an ISO moment as written) as
// "05 Apr 2025"; nothing or empty text as "—"; any other text as it stands.
std::string displayDate(const Json& value);

// The whole school's register as CSV text: a heading line and one line per student in key order,
// every cell quoted (inner quotes doubled), commas in the address turned into spaces, lines
// separated by a line feed with none after the last, no byte-order mark.
std::string studentRegisterCsv(RecordStore& store);

// "students_YYYY-MM-DD.csv" for the UTC day of `now`.
std::string studentRegisterCsvName(std::chrono::system_clock::time_point now);

} // namespace sorvint
