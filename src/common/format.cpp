/*
 * Turns amounts and dates into screen text. formatRupee reads a value through amountOf, rounds it
 * with threeDecimals, drops trailing zeros and groups the whole part in the Indian style.
 * formatDate tries the text first as a calendar day and then as a moment shifted into the local
 * zone. If neither fits, it shows the text as it stands. momentText adds the local time of day.
 */
#include "format.h"

#include "calendar.h"
#include "field_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sorvint {

namespace {

// Rounds the digits of |x| to three decimals, halves away from zero, as the pages' toFixed(3) does:
// the exact decimal expansion of the double decides, not a second rounding.
std::string threeDecimals(double x) {
    char buf[512];
    // Forty decimals are printed for the absolute value, so the fourth decimal digit comes from
    // the double itself and not from an earlier rounding. The sign is handled by the caller.
    std::snprintf(buf, sizeof buf, "%.40f", std::fabs(x));
    std::string s = buf;
    const size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, 3);
    // digits holds the whole part followed by three decimals. The fourth decimal decides rounding:
    // 0.0625 gives "0062", its fourth digit is 5, and the result is "0.063".
    const bool up = s[dot + 4] >= '5';
    if (up) {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // A carry that runs past the first digit adds a leading 1. For 9.9996, "9999" becomes
            // "0000", then "10000", then "10.000".
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    return digits.substr(0, digits.size() - 3) + "." + digits.substr(digits.size() - 3);
}

// Sets the last three digits apart, then groups the rest in pairs: "1234567" becomes rest "1234"
// and ",567", then ",34,567", and finally "12,34,567".
std::string groupIndian(const std::string& whole) {
    if (whole.size() <= 3)
        return whole;
    std::string rest = whole.substr(0, whole.size() - 3);
    std::string out = "," + whole.substr(whole.size() - 3);
    while (rest.size() > 2) {
        out = "," + rest.substr(rest.size() - 2) + out;
        rest.resize(rest.size() - 2);
    }
    return rest + out;
}

std::string dayText(const CalendarDay& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %s %d", d.day, monthAbbreviation(d.month), d.year);
    return buf;
}

} // namespace

const char* monthAbbreviation(int month) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

// Booleans count as 1 or 0. Text is parsed with strtod, so signs and exponents are accepted, but
// any unread trailing character makes the whole value 0.
double amountOf(const Json& value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? d : 0;
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (!value.is_string())
        return 0;
    const std::string text(trimmed(value.get_ref<const std::string&>()));
    if (text.empty())
        return 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(d))
        return 0;
    return d;
}

std::string formatRupee(double amount) {
    if (!std::isfinite(amount))
        amount = 0;
    std::string fixed = threeDecimals(amount);
    // "12.500" becomes "12.5", and "12.000" becomes "12." and then "12".
    while (fixed.back() == '0')
        fixed.pop_back();
    if (fixed.back() == '.')
        fixed.pop_back();
    const size_t dot = fixed.find('.');
    const std::string whole = fixed.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : fixed.substr(dot);
    // The minus is checked after rounding, so -0.0004 rounds to "0" and shows "₹0", not "₹-0".
    const bool negative = amount < 0 && fixed != "0";
    return std::string("₹") + (negative ? "-" : "") + groupIndian(whole) + frac;
}

std::string formatRupee(const Json& value) {
    return formatRupee(amountOf(value));
}

std::string formatDate(std::string_view raw, int utcOffsetMinutes) {
    if (raw.empty())
        return "—";
    const std::string text = trimmed(raw);
    if (auto day = CalendarDay::parse(text))
        return dayText(*day);
    if (auto ms = parseMomentMillis(text, utcOffsetMinutes))
        return dayText(localDay(*ms, utcOffsetMinutes));
    return std::string(text);
}

std::string formatDate(const Json& value, int utcOffsetMinutes) {
    if (value.is_null())
        return "—";
    if (!value.is_string())
        return formatDate(std::string_view(value.dump()), utcOffsetMinutes);
    return formatDate(std::string_view(value.get_ref<const std::string&>()), utcOffsetMinutes);
}

std::string momentText(const std::string& iso, int utcOffsetMinutes) {
    // The moment is parsed at offset 0 and only then shifted, so the offset is applied exactly
    // once.
    const auto millis = parseMomentMillis(iso, 0);
    if (!millis)
        return iso;
    const long long local = *millis + utcOffsetMinutes * 60000LL;
    const CalendarDay day = localDay(*millis, utcOffsetMinutes);
    // The double modulo keeps the minute in the range 0 to 1439 even when the local millis are
    // negative, that is, before 1970. At offset 330, 10:03Z gives minute 933, which shows as
    // 15:33.
    const long long minuteOfDay = ((local % 86400000LL + 86400000LL) % 86400000LL) / 60000LL;
    char out[32];
    std::snprintf(out, sizeof out, "%02d/%02d/%04d %02lld:%02lld", day.day, day.month, day.year,
                  minuteOfDay / 60, minuteOfDay % 60);
    return out;
}

} // namespace sorvint
