#include "record_id.h"

#include <cmath>

namespace sorvint {

std::optional<std::int64_t> recordIdOf(const Json& value) {
    if (value.is_number_integer()) {
        auto v = value.is_number_unsigned()
                     ? (value.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxRecordId)
                            ? -1
                            : static_cast<std::int64_t>(value.get<std::uint64_t>()))
                     : value.get<std::int64_t>();
        if (v >= 1 && v <= kMaxRecordId)
            return v;
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= 1 && d <= static_cast<double>(kMaxRecordId))
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

} // namespace sorvint
