/*
 * Checks the calendar helpers: strict parsing and printing of YYYY-MM-DD days, converting between
 * civil dates and day counts from 1970-01-01, weekday numbers with Sunday as 0, and mapping an
 * instalment index to its due date in the academic year.
 */
#include "frame/calendar.h"

#include <gtest/gtest.h>

using namespace sorvint;

// Only zero-padded year-month-day text naming a day that exists is accepted, so 29 February passes
// in 2024 but fails in 2025, and a time suffix or another field order fails.
TEST(Calendar, ParsesOnlyRealDays) {
    EXPECT_EQ(CalendarDay::parse("2025-04-05"), (CalendarDay{2025, 4, 5}));
    EXPECT_EQ(CalendarDay::parse("2024-02-29"), (CalendarDay{2024, 2, 29}));
    for (const char* bad :
         {"2025-02-29", "2025-13-01", "2025-04-31", "2025-4-5", "05-04-2025", "", "2025-04-05T00:00"})
        EXPECT_FALSE(CalendarDay::parse(bad)) << bad;
    EXPECT_EQ((CalendarDay{2025, 4, 5}).text(), "2025-04-05");
}

TEST(Calendar, DayCountsAndWeekdays) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    // Day counts on both sides of zero, far before 1970 too, must survive the round trip through
    // civilFromDays and back.
    for (long long z : {-800000LL, -1LL, 0LL, 19000LL, 20183LL, 60000LL}) {
        const CalendarDay d = civilFromDays(z);
        EXPECT_EQ(daysFromCivil(d.year, d.month, d.day), z);
    }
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
    // Indices 0 to 3 fall on the 16th of April, August, November and January, and days from
    // January to March belong to the year begun the previous April: 2026-03-31 with index 0 gives
    // 2025-04-16, but 2026-04-01 gives 2026-04-16; other indices give nullopt.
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
