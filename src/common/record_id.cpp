/*
 * Reads whole numbers out of JSON values within inclusive bounds. Each of nlohmann's three number
 * kinds is checked in its own type before conversion, so no comparison wraps or overflows.
 * recordIdOf applies the bounds 1 to kMaxRecordId.
 */
#include "record_id.h"

#include <cmath>

namespace sorvint {

std::optional<std::int64_t> wholeNumberIn(const Json& value, std::int64_t lo, std::int64_t hi) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // The hi < 0 test comes first because casting a negative hi to unsigned would make it
        // huge. Values above hi are refused before the cast to int64, so values above INT64_MAX
        // never wrap.
        if (hi < 0 || u > static_cast<std::uint64_t>(hi))
            return std::nullopt;
        const auto n = static_cast<std::int64_t>(u);
        return n >= lo ? std::optional(n) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n >= lo && n <= hi ? std::optional(n) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // -2^63 and 2^63 are exact doubles; every whole double from the one up to below the other
        // fits an int64.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return std::nullopt;
        const auto n = static_cast<std::int64_t>(d);
        // A double such as 3.0 gives 3. The values 2.5, 1e300 and NaN are refused above.
        return n >= lo && n <= hi ? std::optional(n) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int64_t> recordIdOf(const Json& value) {
    // The upper bound keeps ids within what a double holds exactly.
    return wholeNumberIn(value, 1, kMaxRecordId);
}

} // namespace sorvint
