#pragma once

#include "../store/record_store.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// The Student Register report: the students of the class filter (null: every class) in register
// order (class name, then natural roll order), one row each as the table shows it:
// {rows: [{rollNo, name, className, gender, dob, fatherName, phone, address, srNo}], total,
//  studentIds}, studentIds being the rows' students in the same order (what the CSV is made of).
// Empty values show as "—", the address as its first 60 characters, dates as the pages show them
// on the local day `utcOffsetMinutes` east of UTC.
Json studentRegisterReport(RecordStore& store, const Json& classFilter, int utcOffsetMinutes);

// The students of a register run (its studentIds, in their order) as CSV text: a heading line and
// one line per student, every cell quoted, whole addresses with their commas and line breaks, no
// byte-order mark. Students added since the run are not in it; students deleted since are left out.
std::string studentRegisterReportCsv(RecordStore& store, const std::vector<std::int64_t>& studentIds,
                                     int utcOffsetMinutes);

// Whether a text is the key of one of the six reports ("student-list", "fee-due", ...).
bool isReportKey(std::string_view key);

// "report_{key}_{YYYY-MM-DD}.csv", the day of `now` in UTC; key must be a report key.
std::string reportCsvName(std::string_view key, std::chrono::system_clock::time_point now);

} // namespace sorvint
