#pragma once

#include "../common/calendar.h"
#include "../common/errors.h"
#include "../common/json.h"

#include <cstdint>
#include <string>

namespace sorvint {

// Reads a command's positional arguments; a missing or ill-typed one is a clear refusal.
class Args {
  public:
    Args(std::string command, const Json& list) : command_(std::move(command)), list_(list) {}

    size_t size() const { return list_.size(); }
    bool has(size_t i) const { return i < list_.size() && !list_[i].is_null(); }

    const Json& value(size_t i, const char* name) const {
        if (i >= list_.size())
            refuse(std::string("missing argument ") + name);
        return list_[i];
    }
    std::string text(size_t i, const char* name) const {
        const Json& v = value(i, name);
        if (!v.is_string())
            refuse(std::string(name) + " must be a text");
        return v.get<std::string>();
    }
    const Json& object(size_t i, const char* name) const {
        const Json& v = value(i, name);
        if (!v.is_object())
            refuse(std::string(name) + " must be an object");
        return v;
    }
    const Json& array(size_t i, const char* name) const {
        const Json& v = value(i, name);
        if (!v.is_array())
            refuse(std::string(name) + " must be a list");
        return v;
    }
    double number(size_t i, const char* name) const {
        const Json& v = value(i, name);
        if (!v.is_number())
            refuse(std::string(name) + " must be a number");
        return v.get<double>();
    }
    // A record key: any number (a key that is not a whole number simply finds nothing).
    std::int64_t key(size_t i, const char* name) const {
        const Json& v = value(i, name);
        if (!v.is_number())
            refuse(std::string(name) + " must be a number");
        if (v.is_number_float()) {
            double d = v.get<double>();
            return d == static_cast<double>(static_cast<std::int64_t>(d)) ? static_cast<std::int64_t>(d) : 0;
        }
        return v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX ? 0 : v.get<std::int64_t>();
    }

    // A calendar day written year-month-day (the page's today, a due day).
    CalendarDay day(size_t i, const char* name) const {
        auto d = CalendarDay::parse(text(i, name));
        if (!d)
            refuse(std::string(name) + " must be a date written year-month-day");
        return *d;
    }
    // The page's distance from UTC in minutes (India: 330), 0 when not given; within a day.
    int utcOffsetMinutes(size_t i) const {
        const double offset = has(i) ? number(i, "utcOffsetMinutes") : 0;
        if (!(offset >= -24 * 60 && offset <= 24 * 60))
            refuse("utcOffsetMinutes must be within a day");
        return static_cast<int>(offset);
    }

    [[noreturn]] void refuse(const std::string& what) const { throw RefusedError(command_ + ": " + what); }

  private:
    std::string command_;
    const Json& list_;
};

} // namespace sorvint
