#pragma once

#include "../store/record_store.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// The whole school's register as CSV text: a heading line and one line per student in key order,
// every cell quoted (inner quotes doubled), commas in the address turned into spaces, lines
// separated by a line feed with none after the last, no byte-order mark. Dates show as the pages
// show them, moments on the local day `utcOffsetMinutes` east of UTC.
std::string studentRegisterCsv(RecordStore& store, int utcOffsetMinutes);

// The export's headings, in order; an import reads them back to the same fields.
const std::vector<std::string>& studentRegisterCsvHeadings();

// "students_YYYY-MM-DD.csv" for the UTC day of `now`.
std::string studentRegisterCsvName(std::chrono::system_clock::time_point now);

} // namespace sorvint
