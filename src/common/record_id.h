#pragma once

#include "json.h"

#include <cstdint>
#include <optional>

namespace sorvint {

constexpr std::int64_t kMaxRecordId = 9007199254740991; // 2^53 - 1, the largest id a page can read back

// A record id given by a caller: a whole number from 1 to 2^53 - 1, or nothing when the value is
// anything else (text, fraction, zero, negative, too large).
std::optional<std::int64_t> recordIdOf(const Json& value);

} // namespace sorvint
