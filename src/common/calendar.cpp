/*
 * Calendar arithmetic for the records' year-month-day days: validating and writing CalendarDay,
 * converting between civil dates and day counts from 1970-01-01, weekdays, academic-year and
 * fee-instalment dates, and parsing ISO 8601 moments into UTC milliseconds. parseMomentMillis and
 * localDay both go through daysFromCivil or civilFromDays, and floorDiv keeps moments before 1970
 * on the right day.
 */
#include "calendar.h"

#include <cstdio>

namespace sorvint {

namespace {

// Fails when any of the count characters lies past the end or is not a digit; out is then left
// partly filled.
bool readDigits(std::string_view s, size_t pos, size_t count, int& out) {
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

// 1900 is not a leap year, 2000 is.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 has 0 days, so isValidDay refuses every day of it.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool isValidDay(int year, int month, int day) {
    return day >= 1 && day <= daysInMonth(year, month);
}

std::optional<CalendarDay> CalendarDay::parse(std::string_view text) {
    CalendarDay d;
    // Exactly ten characters with dashes at positions 4 and 7: "2025-4-05" or a day with a time
    // after it is refused here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !readDigits(text, 0, 4, d.year) ||
        !readDigits(text, 5, 2, d.month) || !readDigits(text, 8, 2, d.day) ||
        !isValidDay(d.year, d.month, d.day))
        return std::nullopt;
    return d;
}

std::string CalendarDay::text() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

// Howard Hinnant's days_from_civil / civil_from_days.
long long daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so February and its leap day end the year; 1970-01-01 traces
    // to year 1969, era 4, year of era 369, day of year 306, and returns 0.
    long long y = year - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarDay civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

int weekday(const CalendarDay& d) {
    const long long z = daysFromCivil(d.year, d.month, d.day);
    // 1970-01-01 (z = 0) was a Thursday, hence the +4; below -4 the +5 then +6 turn C++'s negative
    // remainder into 0..6, so z = -5 gives 6, Saturday, and z = -11 gives 0, Sunday.
    return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

int academicStartYear(const CalendarDay& today) {
    // The academic year starts in April: January to March still belong to the previous year's.
    return today.month >= 4 ? today.year : today.year - 1;
}

std::string sessionText(const CalendarDay& today) {
    const int start = academicStartYear(today);
    // Only the last two digits of the second year: 2024 gives "2024-25", 2099 gives "2099-00".
    const int next = (start + 1) % 100;
    return std::to_string(start) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}

std::optional<CalendarDay> instalmentDueDate(const CalendarDay& today, long long instIdx) {
    // A day in February 2026 lies in the year starting 2025, so its instalment 3 falls on
    // 2026-01-16.
    const int base = academicStartYear(today);
    switch (instIdx) {
    case 0:
        return CalendarDay{base, 4, 16};
    case 1:
        return CalendarDay{base, 8, 16};
    case 2:
        return CalendarDay{base, 11, 16};
    case 3:
        return CalendarDay{base + 1, 1, 16};
    default:
        return std::nullopt;
    }
}

namespace {

long long floorDiv(long long a, long long b) {
    // Rounds toward minus infinity for b > 0: -1 ms over a day gives -1, that is 1969-12-31, where
    // plain division would give 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

std::optional<long long> parseMomentMillis(std::string_view s, int utcOffsetMinutes) {
    if (auto day = CalendarDay::parse(s))
        return daysFromCivil(day->year, day->month, day->day) * 86400000LL;
    // At least "YYYY-MM-DDTHH:MM"; seconds, their fraction and the zone are optional.
    if (s.size() < 16 || (s[10] != 'T' && s[10] != 't' && s[10] != ' '))
        return std::nullopt;
    auto day = CalendarDay::parse(s.substr(0, 10));
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (!day || !readDigits(s, 11, 2, h) || s[13] != ':' || !readDigits(s, 14, 2, mi))
        return std::nullopt;
    size_t pos = 16;
    if (pos < s.size() && s[pos] == ':') {
        if (!readDigits(s, pos + 1, 2, sec))
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            // Any number of fraction digits is read, but only the first three count and fewer are
            // padded: ".5" is 500 ms, ".1239" is 123 ms.
            const size_t start = ++pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                if (pos - start < 3)
                    ms = ms * 10 + (s[pos] - '0');
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
            for (size_t n = pos - start; n < 3; ++n)
                ms *= 10;
        }
    }
    if (h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    const std::string_view zone = s.substr(pos);
    int zoneMinutes = utcOffsetMinutes; // no zone: local time
    if (zone == "Z" || zone == "z") {
        zoneMinutes = 0;
    } else if (!zone.empty()) {
        int zh = 0, zm = 0;
        // Takes "+0530" or "+05:30"; anything else after the time, other than Z, is refused.
        const bool colon = zone.size() == 6 && zone[3] == ':';
        if ((zone.size() != 5 && !colon) || (zone[0] != '+' && zone[0] != '-') ||
            !readDigits(zone, 1, 2, zh) || !readDigits(zone, colon ? 4 : 3, 2, zm))
            return std::nullopt;
        zoneMinutes = (zone[0] == '-' ? -1 : 1) * (zh * 60 + zm);
    }
    // Subtracting the zone turns local into UTC: "2025-04-05T20:00+05:30" gives 1200 - 330 = 870
    // minutes into the day, 14:30 UTC.
    const long long minutes =
        daysFromCivil(day->year, day->month, day->day) * 1440 + h * 60 + mi - zoneMinutes;
    return minutes * 60000 + sec * 1000 + ms;
}

CalendarDay localDay(long long utcMillis, int utcOffsetMinutes) {
    // Example: 2025-04-05T20:00Z with an offset of 330 is local 01:30, so the day is 2025-04-06.
    return civilFromDays(floorDiv(utcMillis + utcOffsetMinutes * 60000LL, 86400000LL));
}

} // namespace sorvint
