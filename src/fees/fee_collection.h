#pragma once

#include "../common/calendar.h"
#include "../store/record_store.h"

namespace sorvint {

// How far one student's fee is paid on a day, from the class's structure and everything the
// student has paid (of any date or year).
struct FeeStanding {
    double annual = 0;
    double paid = 0;
    double overdue = 0;    // unpaid parts of instalments past their due date
    double dueNow = 0;     // unpaid parts of instalments whose window has opened
    double upcoming30 = 0; // whole instalments not paid whose window opens within 30 days
    bool fullyPaid() const { return paid >= annual; }
};
FeeStanding feeStanding(const Json& feeStructure, double paid, const CalendarDay& today);

// One row of the collection table as the page draws it:
// {id, name, fatherName, rollNo (as stored, text), className ("—"), hasFee,
//  and with a structure: pills: [{kind: "paid"|"overdue"|"due"|"soon"|"later", text}] × 4,
//  paidText, annualText, note: {kind: "overdue"|"due", text} or null, action: "collect"|"history",
//  tint: "paid"|"overdue"|"due"|"", fullyPaid, hasOverdue}
Json feeRow(const Json& student, const std::string& className, const Json* feeStructure, double paid,
            const CalendarDay& today);

// What the collection table shows: the students of a class (null: every class) in register order
// (class name, then roll number), narrowed by the search text (a name or father's name containing
// it without regard to case, or a roll number containing it as typed) and by "show" ("all", "due": overdue
// amount above 0, "paid": fully paid; a student whose class has no structure always stays), 20 to a page.
struct FeeTableQuery {
    Json classId;       // null for every class
    CalendarDay today;  // the page's calendar day
    std::string search; // as typed
    std::string show = "all";
    long long page = 1; // clamped into range
};
// {"rows": [feeRow ... at most 20], "students": students of the class filter, "found": those the
//  search keeps, "total": those the search and "show" keep, "page", "pages",
//  "summary": {totalFee, collected, upcoming30, dueNow, studentsWithDue, and their *Text forms}}.
// The summary covers the class filter only (not the search or "show"); students whose class has no
// structure count nowhere in it.
Json feeTable(RecordStore& store, const FeeTableQuery& query);

inline constexpr long long kFeePageSize = 20;

} // namespace sorvint
