#pragma once

#include "../store/record_store.h"
#include "calendar.h"

namespace sorvint {

// The dashboard's figures, computed fresh from the records:
// {
//   "dateLine": "Saturday, 5 Apr 2025",
//   "totalStudents", "classes", "subjects": counts,
//   "feeCollected", "dueFees": rupees, with "feeCollectedText", "dueFeesText" ("₹1,50,000"),
//   "recentStudents": the six newest by createdAt: [{id, name, className, rollNo, date}],
//   "classStrength": every class by name: [{id, name, count, percent}]
// }
// `today` is the local calendar day; utcOffsetMinutes places moments in the local zone.
Json dashboardSummary(RecordStore& store, const CalendarDay& today, int utcOffsetMinutes);

// The unpaid part of one student's instalments that are due on `today`. Payments (paid, all years)
// fill the instalments in order; an instalment counts from its due date on.
double dueForStudent(const Json& feeStructure, double paid, const CalendarDay& today);

} // namespace sorvint
