#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// A calendar day, as the records write it: year-month-day.
struct CalendarDay {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31

    auto operator<=>(const CalendarDay&) const = default;

    // "2025-04-05"; nothing for any other text or an impossible day (2025-02-30).
    static std::optional<CalendarDay> parse(std::string_view text);
    std::string text() const; // "2025-04-05"
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool isValidDay(int year, int month, int day);

// Days since 1970-01-01 and back (proleptic Gregorian).
long long daysFromCivil(int year, int month, int day);
CalendarDay civilFromDays(long long days);

// An ISO 8601 moment ("2025-04-05T20:00:00.000Z", "+05:30", or without a zone = local time, which is
// utcOffsetMinutes east of UTC) as milliseconds since 1970 UTC; a calendar day alone counts as its
// UTC midnight. Nothing for any other text.
std::optional<long long> parseMomentMillis(std::string_view text, int utcOffsetMinutes);

// The local calendar day of a moment given in milliseconds since 1970 UTC.
CalendarDay localDay(long long utcMillis, int utcOffsetMinutes);

// 0 = Sunday .. 6 = Saturday.
int weekday(const CalendarDay& d);

// The first calendar year of the academic year (April to March) that `today` lies in, and that
// year as the session text: "2025-26".
int academicStartYear(const CalendarDay& today);
std::string sessionText(const CalendarDay& today);

// The due date of fee instalment 0..3 of the academic year (April to March) that `today` lies in:
// 16 April, 16 August, 16 November of its first year, 16 January of the next; nothing for any other
// index.
std::optional<CalendarDay> instalmentDueDate(const CalendarDay& today, long long instIdx);

} // namespace sorvint
