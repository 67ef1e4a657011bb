#pragma once

#include "json.h"

#include <cstdint>
#include <optional>

namespace sorvint {

constexpr std::int64_t kMaxRecordId = 9007199254740991; // 2^53 - 1, the largest id a page can read back

// The whole number a JSON number holds when it lies from lo to hi, or nothing (text, fraction,
// out of range). The range is checked on the number as given, before it becomes an integer.
std::optional<std::int64_t> wholeNumberIn(const Json& value, std::int64_t lo, std::int64_t hi);

// A record id given by a caller: a whole number from 1 to 2^53 - 1, or nothing when the value is
// anything else (text, fraction, zero, negative, too large).
std::optional<std::int64_t> recordIdOf(const Json& value);

} // namespace sorvint
