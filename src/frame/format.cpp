/*
 * Turns stored values into display text: amounts as rupees with Indian digit grouping, and dates
 * or ISO moments as "DD Mon YYYY" in the page's zone. An amount is rounded to three decimals from
 * the double's exact decimal expansion, stripped of trailing zeros, and its whole part grouped. A
 * date is tried first as a plain calendar day, then as a moment shifted by the given UTC offset,
 * and is otherwise returned trimmed as it came.
 */
#include "format.h"

#include "calendar.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace sorvint {

namespace {

// The unsigned char cast keeps isspace defined for bytes above 127.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Rounds the digits of |x| to three decimals, halves away from zero, as the pages' toFixed(3) does:
// the exact decimal expansion of the double decides, not a second rounding.
std::string threeDecimals(double x) {
    // Forty places print the double's expansion far enough; 512 bytes hold the integer part of
    // even the largest double (about 309 digits).
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.40f", std::fabs(x));
    std::string s = buf;
    const size_t dot = s.find('.');
    // The integer part and the first three decimals are joined with the dot removed, so a round-up
    // carries straight into the whole number.
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, 3);
    // The fourth decimal decides: 12.3456 gives "12345", and its 6 raises that to "12346",
    // returned as "12.346".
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
            // Reached only when every digit was 9: 9.9996 gives "9999", which becomes "0000" and
            // then "10000", returned as "10.000".
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    // digits always has at least four characters, so the dot goes before the last three.
    return digits.substr(0, digits.size() - 3) + "." + digits.substr(digits.size() - 3);
}

// The last three digits form one group and the rest are taken two at a time: "150000" gives rest
// "150" and ",000", then ",50,000" with "1" left, so the result is "1,50,000".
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

// Reads exactly `count` digits from pos; it fails if the text ends early or a non-digit appears.
bool digitsAt(std::string_view s, size_t pos, size_t count, int& out) {
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The calendar day of an ISO moment ("2025-04-05T20:00:00.000Z", "+05:30", or no zone = local).
std::optional<CalendarDay> momentDay(std::string_view s, int utcOffsetMinutes) {
    // Needs at least "YYYY-MM-DDTHH:MM" (16 characters), with T, t or a space as the separator.
    if (s.size() < 16 || (s[10] != 'T' && s[10] != 't' && s[10] != ' '))
        return std::nullopt;
    auto day = CalendarDay::parse(s.substr(0, 10));
    int h = 0, mi = 0, sec = 0;
    if (!day || !digitsAt(s, 11, 2, h) || s[13] != ':' || !digitsAt(s, 14, 2, mi))
        return std::nullopt;
    size_t pos = 16;
    // Seconds are optional, and so is a fraction after them, which needs at least one digit but
    // may have any number.
    if (pos < s.size() && s[pos] == ':') {
        if (!digitsAt(s, pos + 1, 2, sec))
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            const size_t start = pos;
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                ++pos;
            if (pos == start)
                return std::nullopt;
        }
    }
    if (h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    std::string_view zone = s.substr(pos);
    if (zone.empty())
        return day; // already local
    int zoneMinutes = 0;
    if (zone != "Z" && zone != "z") {
        int zh = 0, zm = 0;
        // Besides Z or z, the zone must be "+hhmm" (5 characters) or "+hh:mm" (6), with a sign of
        // + or -.
        const bool colon = zone.size() == 6 && zone[3] == ':';
        if ((zone.size() != 5 && !colon) || (zone[0] != '+' && zone[0] != '-') || !digitsAt(zone, 1, 2, zh) ||
            !digitsAt(zone, colon ? 4 : 3, 2, zm))
            return std::nullopt;
        zoneMinutes = (zone[0] == '-' ? -1 : 1) * (zh * 60 + zm);
    }
    // Subtracting the zone gives UTC minutes, and adding the page's offset gives local minutes.
    // Seconds do not matter for the day. Worked example: "2025-04-05T20:00:00.000Z" with offset
    // 330 gives 20:00 + 5:30 = 01:30, which falls on 6 Apr.
    long long minutes =
        daysFromCivil(day->year, day->month, day->day) * 1440 + h * 60 + mi - zoneMinutes + utcOffsetMinutes;
    // Floor division, so a negative minute count falls on the previous day instead of being
    // truncated toward zero.
    long long days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    return civilFromDays(days);
}

} // namespace

const char* monthAbbreviation(int month) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 1 to 12 gives empty text instead of reading past the table.
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

// Booleans count as 1 or 0. Text must read as a whole number once trimmed (" 1500 " gives 1500,
// "1500abc" gives 0). Infinities, NaN and any other type give 0.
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
    // Worked examples: 1500 becomes "1500.000", then "1500.", then "₹1,500"; 150000.5 becomes
    // "150000.500", then "₹1,50,000.5".
    std::string fixed = threeDecimals(amount);
    while (fixed.back() == '0')
        fixed.pop_back();
    if (fixed.back() == '.')
        fixed.pop_back();
    const size_t dot = fixed.find('.');
    const std::string whole = fixed.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : fixed.substr(dot);
    // A tiny negative that rounds to zero shows no minus: -0.0004 becomes "0.000", then "0", then
    // "₹0".
    const bool negative = amount < 0 && fixed != "0";
    return std::string("₹") + (negative ? "-" : "") + groupIndian(whole) + frac;
}

std::string formatRupee(const Json& value) {
    return formatRupee(amountOf(value));
}

std::string formatDate(std::string_view raw, int utcOffsetMinutes) {
    if (raw.empty())
        return "—";
    const std::string_view text = trimmed(raw);
    if (auto day = CalendarDay::parse(text))
        return dayText(*day);
    if (auto day = momentDay(text, utcOffsetMinutes))
        return dayText(*day);
    // Text that is neither a day nor a moment is shown trimmed, as it is.
    return std::string(text);
}

std::string formatDate(const Json& value, int utcOffsetMinutes) {
    if (value.is_null())
        return "—";
    // Non-text values such as numbers go through the same path using their JSON text.
    if (!value.is_string())
        return formatDate(std::string_view(value.dump()), utcOffsetMinutes);
    return formatDate(std::string_view(value.get_ref<const std::string&>()), utcOffsetMinutes);
}

} // namespace sorvint
