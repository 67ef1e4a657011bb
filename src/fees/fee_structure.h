#pragma once

#include "../store/record_store.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sorvint {

// A class's annual fee in four instalments: three equal parts of a quarter of it, rounded to whole
// rupees with halves up, and a fourth that takes the rest (10002: 2501 × 3 + 2499).
std::array<std::int64_t, 4> splitAnnualFee(std::int64_t annualFee);

// The annual fee a structure may be saved with: a whole number of rupees above 0 that splits into
// four parts none of which is negative (2 would leave -1 for the fourth). Nothing otherwise.
std::optional<std::int64_t> savableAnnualFee(const Json& value);

// The misc fee of the form's values: 0 when empty or text without a digit, else whole rupees, 0 or more
// (at most fifteen digits); RefusedError naming the field for anything else.
std::int64_t miscFeeOf(const Json& data);

// Saves the structure of a class from the form's values {classId, annualFee, miscFee}: the split
// is computed here, the misc fee as miscFeeOf reads it. Every structure the class already
// has is rewritten with the same values (a merged restore may have brought two), in one
// transaction; a class without one gets a new record. Refuses "Class aur annual fee required" for a
// missing class or an annual fee that savableAnnualFee refuses, and a class that no longer
// exists. Returns the id of the first.
std::int64_t saveFeeStructure(RecordStore& store, const Json& data);

// The fee master table, one row per structure in key order:
// [{id, classId, className ("—" when no class has it), annualFee, miscFee, annualText,
//   perInstallment ("₹2,501 × 3 + ₹2,499"), miscText}]
Json feeMasterRows(RecordStore& store);

} // namespace sorvint
