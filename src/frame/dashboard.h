#pragma once

#include "../common/calendar.h"
#include "../store/record_store.h"

namespace sorvint {

// The dashboard's figures, computed fresh from the records:
// {
//   "dateLine": "Saturday, 5 Apr 2025",
//   "totalStudents", "classes", "subjects": counts,
//   "feeCollected", "dueFees": rupees, with "feeCollectedText", "dueFeesText" ("₹1,50,000"),
//   "recentStudents": the six newest by createdAt: [{id, name, className, rollNo, date}],
//   "classStrength": every class in the order of names: [{id, name, count, percent}]
// }
// `today` is the local calendar day; utcOffsetMinutes places moments in the local zone.
Json dashboardSummary(RecordStore& store, const CalendarDay& today, int utcOffsetMinutes);

} // namespace sorvint
