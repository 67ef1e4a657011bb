/*
 * Implements the typed readers of Args. Every reader goes through value(), which refuses a missing
 * position, and then checks the JSON type. Every refusal goes through refuse(), which throws
 * RefusedError with the command name and a colon in front of the message.
 */
#include "args.h"

#include "../common/record_id.h"

#include <cmath>

namespace sorvint {

const Json& Args::value(size_t i, const char* name) const {
    // Only an index past the end is refused; a null at a valid index is returned as it is, so
    // value() accepts what has() calls absent.
    if (i >= list_.size())
        refuse(std::string("missing argument ") + name);
    return list_[i];
}

std::string Args::text(size_t i, const char* name) const {
    const Json& v = value(i, name);
    if (!v.is_string())
        refuse(std::string(name) + " must be a text");
    return v.get<std::string>();
}

const Json& Args::object(size_t i, const char* name) const {
    const Json& v = value(i, name);
    if (!v.is_object())
        refuse(std::string(name) + " must be an object");
    return v;
}

const Json& Args::array(size_t i, const char* name) const {
    const Json& v = value(i, name);
    if (!v.is_array())
        refuse(std::string(name) + " must be a list");
    return v;
}

double Args::number(size_t i, const char* name) const {
    const Json& v = value(i, name);
    if (!v.is_number())
        refuse(std::string(name) + " must be a number");
    return v.get<double>();
}

std::int64_t Args::whole(size_t i, const char* name, std::int64_t lo, std::int64_t hi,
                         const char* refusal) const {
    const Json& v = value(i, name);
    if (!v.is_number())
        refuse(std::string(name) + " must be a number");
    // wholeNumberIn checks the range on the number as given, before any conversion to an integer.
    if (auto n = wholeNumberIn(v, lo, hi))
        return *n;
    // refuse never returns, so control never falls off the end.
    refuse(refusal ? std::string(refusal)
                   : std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
}

std::int64_t Args::key(size_t i, const char* name) const {
    const Json& v = value(i, name);
    if (!v.is_number())
        refuse(std::string(name) + " must be a number");
    // A fraction is refused here, e.g. 3.5. A whole value outside the int64 range, e.g. 1e30,
    // passes this check and becomes 0 below, a key that finds nothing.
    if (v.is_number_float() && v.get<double>() != std::floor(v.get<double>()))
        refuse(std::string(name) + " must be a whole number");
    const auto n = wholeNumberIn(v, INT64_MIN, INT64_MAX);
    return n ? *n : 0;
}

Json Args::optionalKey(size_t i, const char* name) const {
    // has() treats null as absent, so a null argument gives null rather than a refusal.
    return has(i) ? Json(key(i, name)) : Json();
}

std::vector<std::int64_t> Args::keys(size_t i, const char* name) const {
    std::vector<std::int64_t> out;
    for (const auto& v : array(i, name)) {
        // A non-number element is refused before recordIdOf sees it, and one bad element refuses
        // the whole list.
        auto id = v.is_number() ? recordIdOf(v) : std::nullopt;
        if (!id)
            refuse(std::string(name) + " must be record ids");
        out.push_back(*id);
    }
    return out;
}

CalendarDay Args::day(size_t i, const char* name) const {
    auto d = CalendarDay::parse(text(i, name));
    if (!d)
        refuse(std::string(name) + " must be a date written year-month-day");
    return *d;
}

int Args::utcOffsetMinutes(size_t i) const {
    const double offset = has(i) ? number(i, "utcOffsetMinutes") : 0;
    // Written negated so that NaN, which fails both comparisons, is refused too; the cast then
    // drops any fraction, e.g. 330.7 becomes 330.
    if (!(offset >= -24 * 60 && offset <= 24 * 60))
        refuse("utcOffsetMinutes must be within a day");
    return static_cast<int>(offset);
}

} // namespace sorvint
