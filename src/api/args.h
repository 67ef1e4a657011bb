#pragma once

#include "../common/calendar.h"
#include "../common/errors.h"
#include "../common/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvint {

// Reads a command's positional arguments; a missing or ill-typed one is a clear refusal. Every
// reader checks a number's range on the number as given, before turning it into an integer.
class Args {
  public:
    Args(std::string command, const Json& list) : command_(std::move(command)), list_(list) {}

    size_t size() const { return list_.size(); }
    bool has(size_t i) const { return i < list_.size() && !list_[i].is_null(); }

    const Json& value(size_t i, const char* name) const;
    std::string text(size_t i, const char* name) const;
    const Json& object(size_t i, const char* name) const;
    const Json& array(size_t i, const char* name) const;
    double number(size_t i, const char* name) const;

    // A whole number from lo to hi. Anything else is refused with `refusal` when given, else with
    // "<name> must be a whole number from <lo> to <hi>".
    std::int64_t whole(size_t i, const char* name, std::int64_t lo, std::int64_t hi,
                       const char* refusal = nullptr) const;
    // A record key: a whole number (a fraction is refused; a number no key can reach finds
    // nothing, as 0 does).
    std::int64_t key(size_t i, const char* name) const;
    // A key that may be left out or null: the key, or null.
    Json optionalKey(size_t i, const char* name) const;
    // A list of record ids (whole numbers from 1 to 2^53 - 1); anything else in it is refused.
    std::vector<std::int64_t> keys(size_t i, const char* name) const;

    // A calendar day written year-month-day (the page's today, a due day).
    CalendarDay day(size_t i, const char* name) const;
    // The page's distance from UTC in minutes (India: 330), 0 when not given; within a day.
    int utcOffsetMinutes(size_t i) const;

    [[noreturn]] void refuse(const std::string& what) const { throw RefusedError(command_ + ": " + what); }

  private:
    std::string command_;
    const Json& list_;
};

} // namespace sorvint
