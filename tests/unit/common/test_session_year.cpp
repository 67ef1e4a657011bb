/*
 * Checks sessionText, which names the academic session of a day. A session starts on 1 April and
 * is written as its starting year, a dash and the last two digits of the next year, so 2099 gives
 * "2099-00". An offset of 1 names the following session.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(SessionYear, TurnsOnTheFirstOfApril) {
    struct Case {
        CalendarDay today;
        const char* current;
        const char* next;
    };
    for (const Case& c : {
             Case{{2025, 7, 15}, "2025-26", "2026-27"},
             Case{{2025, 4, 1}, "2025-26", "2026-27"},
             Case{{2025, 3, 31}, "2024-25", "2025-26"},
             Case{{2026, 1, 10}, "2025-26", "2026-27"},
             Case{{2025, 12, 31}, "2025-26", "2026-27"},
             Case{{2099, 6, 1}, "2099-00", "2100-01"},
             Case{{2008, 5, 1}, "2008-09", "2009-10"},
         }) {
        EXPECT_EQ(sessionText(c.today, 0), c.current) << c.today.text();
        EXPECT_EQ(sessionText(c.today, 1), c.next) << c.today.text();
    }
}
