#pragma once

#include "../store/record_store.h"

namespace sorvint {

// Fee Due: the students of the filter (null: every class) whose class has a fee structure (the
// last one in key order where a class has several) and whose annual fee exceeds the total of their
// payments; the whole year's balance, largest first, equal ones in register order.
// {totalOutstanding, count, rows: [{name, rollNo, className, annualFee, paid, pending, phone}]},
// amounts in rupees as the pages show them.
Json feeDueReport(RecordStore& store, const Json& classFilter);

// Fee Collection Summary: every class by name with its students, its annual target (students ×
// its annual fee), what was collected under it (payments count for the class they name, the class
// at the time of payment), pending (target − collected, negative when over-collected) and the
// collected share in whole per cent. {rows: [{className, students, target, collected, pending,
// pendingAbove0, pct}], total: {...the same...}}.
Json feeCollectionSummary(RecordStore& store);

} // namespace sorvint
