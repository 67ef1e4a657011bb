#pragma once

#include "../store/record_store.h"

#include <string>

namespace sorvint {

// The leading whole number of a roll number: leading spaces skipped, digits up to the first other
// character ("12A" -> 12); 0 when it does not start with a digit or is missing.
long long leadingRollNumber(const Json& rollNo);

// The same as digits of any length, without leading zeros ("0042B" -> "42"; "" when none).
std::string leadingRollDigits(const Json& rollNo);

// The next roll number of a class: the largest leading number among its students plus one, "1" for
// an empty class, "" when no class is given (null, "" or 0). classId may be a number or numeric text;
// any other text is refused.
std::string suggestRollNo(RecordStore& store, const Json& classId);

} // namespace sorvint
