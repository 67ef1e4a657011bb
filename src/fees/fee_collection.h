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
// {id, name, rollNo (as stored, text), className ("—"), hasFee,
//  and with a structure: pills: [{kind: "paid"|"overdue"|"due"|"soon"|"later", text}] × 4,
//  paidText, annualText, note: {kind: "overdue"|"due", text} or null, action: "collect"|"history",
//  tint: "paid"|"overdue"|"due"|"", fullyPaid, hasOverdue}
Json feeRow(const Json& student, const std::string& className, const Json* feeStructure, double paid,
            const CalendarDay& today);

// The collection tab's data for a class (null: every class), the students in register order
// (class name, then roll number), today being the page's calendar day:
// {"rows": [feeRow...], "summary": {totalFee, collected, upcoming30, dueNow, studentsWithDue, and
//  their *Text forms}}. Students whose class has no structure count nowhere in the summary.
Json feeCollection(RecordStore& store, const Json& classId, const CalendarDay& today);

} // namespace sorvint
