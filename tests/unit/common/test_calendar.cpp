/*
 * Checks the calendar helpers: strict parsing of YYYY-MM-DD days, conversion between civil dates
 * and days counted from 1970-01-01, weekdays, the April-to-March session and its instalment due
 * dates. It also checks timestamps read as UTC milliseconds, with an offset in minutes east of UTC
 * for text that has no zone.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(Calendar, ParsesOnlyRealDays) {
    EXPECT_EQ(CalendarDay::parse("2025-04-05"), (CalendarDay{2025, 4, 5}));
    EXPECT_EQ(CalendarDay::parse("2024-02-29"), (CalendarDay{2024, 2, 29}));
    // Refused: February 29 outside a leap year, month 13, April 31, unpadded fields, day-first
    // order, empty text and a day with a time attached.
    for (const char* bad :
         {"2025-02-29", "2025-13-01", "2025-04-31", "2025-4-5", "05-04-2025", "", "2025-04-05T00:00"})
        EXPECT_FALSE(CalendarDay::parse(bad)) << bad;
    EXPECT_EQ((CalendarDay{2025, 4, 5}).text(), "2025-04-05");
}

TEST(Calendar, DayCountsAndWeekdays) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    // The round trip covers negative, zero and distant positive day numbers, so both conversions
    // agree on either side of 1970.
    for (long long z : {-800000LL, -1LL, 0LL, 19000LL, 20183LL, 60000LL}) {
        const CalendarDay d = civilFromDays(z);
        EXPECT_EQ(daysFromCivil(d.year, d.month, d.day), z);
    }
    // Weekdays number from Sunday as 0 to Saturday as 6.
    EXPECT_EQ(weekday({2025, 4, 5}), 6);   // a Saturday
    EXPECT_EQ(weekday({1970, 1, 1}), 4);   // a Thursday
    EXPECT_EQ(weekday({1969, 12, 28}), 0); // a Sunday
}

TEST(Calendar, InstalmentDueDatesFollowTheAcademicYear) {
    struct Case {
        CalendarDay today;
        long long idx;
        std::optional<CalendarDay> due;
    };
    // Indexes 0 to 3 fall on the 16th of April, August, November and January in the session
    // holding today. On 2026-03-10 index 3 is January 2026, but on 2026-04-10 it is January 2027.
    // Any other index has no date.
    const Case cases[] = {
        {{2026, 3, 10}, 3, CalendarDay{2026, 1, 16}},
        {{2026, 3, 31}, 0, CalendarDay{2025, 4, 16}},
        {{2026, 4, 1}, 0, CalendarDay{2026, 4, 16}},
        {{2026, 4, 10}, 3, CalendarDay{2027, 1, 16}},
        {{2026, 1, 10}, 1, CalendarDay{2025, 8, 16}},
        {{2026, 1, 10}, 2, CalendarDay{2025, 11, 16}},
        {{2025, 12, 31}, 3, CalendarDay{2026, 1, 16}},
        {{2025, 8, 16}, 1, CalendarDay{2025, 8, 16}},
        {{2025, 8, 16}, 4, std::nullopt},
        {{2025, 8, 16}, -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instalmentDueDate(c.today, c.idx), c.due) << c.today.text() << " #" << c.idx;
}

TEST(Calendar, SessionOfADay) {
    const struct {
        CalendarDay today;
        const char* session;
    } cases[] = {
        {{2025, 4, 1}, "2025-26"},   {{2026, 3, 31}, "2025-26"}, {{2026, 1, 10}, "2025-26"},
        {{2025, 12, 31}, "2025-26"}, {{2099, 5, 1}, "2099-00"},  {{2008, 2, 29}, "2007-08"},
    };
    // 2099-05-01 gives 2099-00, with the second year as two digits. 2008-02-29 falls before April,
    // so it belongs to 2007-08.
    for (const auto& c : cases)
        EXPECT_EQ(sessionText(c.today, 0), c.session) << c.today.text();
}

TEST(Calendar, MomentsAsMilliseconds) {
    const long long day = 86400000LL;
    const long long apr5 = daysFromCivil(2025, 4, 5) * day;
    struct Case {
        const char* text;
        int offset;
        std::optional<long long> ms;
    };
    // The offset argument applies only when the text has no zone, as the Z case with 330 shows.
    // Digits past milliseconds are cut, so .123456 gives 123. Zones need two-digit hours, so +5:30
    // is refused.
    const Case cases[] = {
        {"2025-04-05T20:00:00Z", 330, apr5 + 20 * 3600000LL},
        {"2025-04-05T20:00:00.5Z", 0, apr5 + 20 * 3600000LL + 500},
        {"2025-04-05T20:00:00.123456Z", 0, apr5 + 20 * 3600000LL + 123},
        {"2025-04-05T20:00Z", 0, apr5 + 20 * 3600000LL},
        {"2025-04-06T01:30:00+05:30", 0, apr5 + 20 * 3600000LL},
        {"2025-04-05T15:00:00-0500", 0, apr5 + 20 * 3600000LL},
        {"2025-04-06T01:30:00", 330, apr5 + 20 * 3600000LL}, // no zone: local
        {"2025-04-05", 330, apr5},                           // a day alone: its UTC midnight
        {"2025-04-05T24:00:00Z", 0, std::nullopt},
        {"2025-04-05T20:00:00+5:30", 0, std::nullopt},
        {"2025-04-05T20:00:00.Z", 0, std::nullopt},
        {"yesterday", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseMomentMillis(c.text, c.offset), c.ms) << c.text;
    // The offset is added before the day is taken. 20:00 UTC plus 5h30 is 01:30 on the 6th, 02:00
    // minus 5h is 21:00 on the 4th, and one millisecond before the epoch is 1969-12-31.
    EXPECT_EQ(localDay(apr5 + 20 * 3600000LL, 330), (CalendarDay{2025, 4, 6}));
    EXPECT_EQ(localDay(apr5 + 2 * 3600000LL, -300), (CalendarDay{2025, 4, 4}));
    EXPECT_EQ(localDay(-1, 0), (CalendarDay{1969, 12, 31}));
}
