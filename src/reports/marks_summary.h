#pragma once

#include "../common/decimal_text.h"
#include "../store/record_store.h"

#include <string>

namespace sorvint {

// The marks summary's own reading of a percentage: the grade table of the marksheets applied to the
// whole rounded percentage, and a pass at 33 and above (the marksheets' pass rule also asks every
// main subject to pass; this report does not).
struct SummaryMark {
    const char* grade;
    bool pass;
};
SummaryMark summaryMark(long long pct);

// Marks Summary of one class over its main subjects and all five examinations: per student the
// marks obtained (absent or empty: 0) against the maxima, the whole rounded percentage, its grade
// and pass; highest first, equal ones in key order, ranked 1, 2, 3 ... regardless of ties.
// {className, totalStudents, passed, failed, average, rows: [{rank, name, rollNo, obtained,
// maximum, pct, grade, pass}]}.
Json marksSummary(RecordStore& store, std::int64_t classId);

} // namespace sorvint
