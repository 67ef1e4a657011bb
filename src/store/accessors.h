#pragma once

#include "../common/fee_coverage.h"
#include "record_store.h"

#include <string>

namespace sorvint {

// The save rule of every typed accessor: a record whose id is set (present, not null, not zero)
// replaces the stored one; otherwise it is added under a new id. Returns the key.
std::int64_t saveRecord(RecordStore& store, std::string_view storeName, Json record);

// One school profile: a save replaces the first (lowest key) record whole, or adds the first one.
std::int64_t saveSchoolInfo(RecordStore& store, Json data);
Json loadSchoolInfo(RecordStore& store); // the first record, or null

// Every student's total of fee payments, read once and cached until a payment changes: the dashboard
// and the fee page read the same totals.
std::shared_ptr<const PaymentTotals> paymentTotalsByStudent(RecordStore& store);

// Promotion history, newest first by its `date` moment; equal moments stay in key order.
Json getAllPromotionHistory(RecordStore& store);
std::int64_t savePromotionHistory(RecordStore& store, Json entry); // always adds

// Moves promotion history kept as JSON text by earlier versions into the store, all or nothing.
// Returns true when the caller should remove the old text; throws RefusedError when it is not JSON.
bool migratePromotionHistory(RecordStore& store, const std::string& text);

// Cascades, each inside one transaction: a failure leaves every record as it was.
void deleteStudentCascade(RecordStore& store, std::int64_t studentId);
void deleteClassCascade(RecordStore& store, std::int64_t classId);

} // namespace sorvint
