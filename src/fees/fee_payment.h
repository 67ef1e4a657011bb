#pragma once

#include "../store/record_store.h"

#include <cstdint>

namespace sorvint {

// What the collection dialog opens with for a student, read fresh from the records:
// {student: {id, name}, annual, paid, remaining, annualText, paidText, remainingText,
//  receiptNo (the next one, not reserved), amount (remaining when above 0, else 0),
//  installments: ["Installment 1 (₹2,500)", ..], history: [{id, receiptNo ("—"), date, mode,
//  amountText}] in store order}. Refuses "Student record not found" and, for a class without a
// structure, "Fee structure not set for this class".
Json collectState(RecordStore& store, std::int64_t studentId, int utcOffsetMinutes);

// Stores one payment from the dialog's values {studentId, amount, date, installment, mode, remarks}.
// Everything is checked inside the transaction that writes, against the payments as stored: "Enter a
// valid amount" (empty, 0, negative, not a number, paise), "Fee already fully paid! No more
// collection needed.", "Amount cannot exceed ₹{remaining}". The receipt number is the engine's, taken
// in that transaction (a `receiptNo` in the values, the number the dialog showed, is not stored).
// Returns the stored record with its id and receipt number.
Json collectFee(RecordStore& store, const Json& data);

} // namespace sorvint
