/*
 * Checks fee instalment arithmetic. coverInstalments spreads a total paid over the four
 * instalments in order, and PaymentTotals sums payments for each student id. instalmentStatus and
 * windowOpensWithin place an instalment on the academic-year calendar. unpaidOwed joins coverage
 * and calendar under three cut-offs, and coverPayment splits one new payment across instalments
 * given what was paid before it. Instalment indices passed to functions are zero-based, while the
 * instalment in a payment share is one-based.
 */
#include "common/fee_coverage.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace sorvint;

TEST(FeeCoverage, PaymentsFillTheInstalmentsInOrder) {
    // inst3 as the text "2500" counts as 2500. inst4 is 2501, so the full total is 10001.
    const Json fee = {{"inst1", 2500}, {"inst2", 2500}, {"inst3", "2500"}, {"inst4", 2501}};
    struct Case {
        double paid;
        std::array<double, 4> unpaid;
        std::array<bool, 4> paidFlags;
    };
    // Running totals are 2500, 5000, 7500 and 10001. An instalment is paid once the amount paid
    // reaches its running total, and its unpaid part is that running total minus the amount paid,
    // kept between 0 and the instalment. With 6000 paid, instalment 3 runs to 7500 and leaves 1500
    // unpaid.
    const Case cases[] = {
        {0, {2500, 2500, 2500, 2501}, {false, false, false, false}},
        {2500, {0, 2500, 2500, 2501}, {true, false, false, false}},
        {3000, {0, 2000, 2500, 2501}, {true, false, false, false}},
        {5000, {0, 0, 2500, 2501}, {true, true, false, false}}, // P = C(2) pays instalment 2
        {6000, {0, 0, 1500, 2501}, {true, true, false, false}},
        {7500, {0, 0, 0, 2501}, {true, true, true, false}},
        {10001, {0, 0, 0, 0}, {true, true, true, true}},
        {20000, {0, 0, 0, 0}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        const auto cover = coverInstalments(fee, c.paid);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cover[i].unpaid, c.unpaid[i]) << "paid " << c.paid << ", instalment " << i + 1;
            EXPECT_EQ(cover[i].paid, c.paidFlags[i]) << "paid " << c.paid << ", instalment " << i + 1;
        }
    }
    // Missing instalments count 0, and an instalment of 0 is paid from the start.
    const auto partial = coverInstalments(Json{{"inst1", 100}}, 0);
    EXPECT_EQ(partial[1].amount, 0);
    EXPECT_FALSE(partial[0].paid);
    EXPECT_FALSE(partial[1].paid); // running total 100 not reached
}

TEST(FeeCoverage, PaymentTotalsKeepLinkTypesApart) {
    // Totals are keyed by the JSON value of studentId: 3 and 3.0 match, and the text "3" is a
    // separate key. The amount "500" is read as a number, and "abc" counts nowhere.
    const Json payments = Json::parse(R"([
        {"studentId": 3, "amount": 1000}, {"studentId": 3.0, "amount": "500"},
        {"studentId": "3", "amount": 70}, {"studentId": null, "amount": 5},
        {"amount": 1}, {"studentId": 4, "amount": "abc"}, {"studentId": 4, "amount": 250}
    ])");
    const PaymentTotals totals(payments);
    EXPECT_EQ(totals.paidBy(3), 1500);
    // A double key finds the same total as the integer 3.
    EXPECT_EQ(totals.paidBy(3.0), 1500);
    EXPECT_EQ(totals.paidBy("3"), 70);
    EXPECT_EQ(totals.paidBy(4), 250);
    EXPECT_EQ(totals.paidBy(5), 0);
    EXPECT_EQ(totals.paidBy(Json()), 0);
    // total() also counts the payments with a null or missing student: 1000 + 500 + 70 + 5 + 1 +
    // 250 = 1826.
    EXPECT_EQ(totals.total(), 1826);
}

TEST(FeeCoverage, StatusesFollowTheCalendarOfTheAcademicYear) {
    using S = InstalmentStatus;
    struct Case {
        CalendarDay today;
        std::array<S, 4> status;
    };
    // An instalment is Due from the 1st of its month to the 16th and Overdue from the 17th.
    // Instalment 1 falls in April, 2 in August and 4 in January. Days from January to March belong
    // to the year begun the previous April, so on 31 March all four are overdue, and on 1 April
    // the cycle restarts.
    const Case cases[] = {
        {{2025, 8, 1}, {S::Overdue, S::Due, S::Upcoming, S::Upcoming}},  // window opens
        {{2025, 8, 16}, {S::Overdue, S::Due, S::Upcoming, S::Upcoming}}, // the due date itself
        {{2025, 8, 17}, {S::Overdue, S::Overdue, S::Upcoming, S::Upcoming}},
        {{2025, 7, 31}, {S::Overdue, S::Upcoming, S::Upcoming, S::Upcoming}},
        {{2026, 1, 16}, {S::Overdue, S::Overdue, S::Overdue, S::Due}}, // January: last year's April
        {{2026, 1, 17}, {S::Overdue, S::Overdue, S::Overdue, S::Overdue}},
        {{2026, 3, 31}, {S::Overdue, S::Overdue, S::Overdue, S::Overdue}}, // March: all overdue
        {{2026, 4, 1}, {S::Due, S::Upcoming, S::Upcoming, S::Upcoming}},   // the year turns over
        {{2025, 4, 16}, {S::Due, S::Upcoming, S::Upcoming, S::Upcoming}},
        {{2025, 4, 17}, {S::Overdue, S::Upcoming, S::Upcoming, S::Upcoming}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(instalmentStatus(c.today, i), c.status[i]) << c.today.text() << " instalment " << i + 1;
}

TEST(FeeCoverage, WindowWithinThirtyDays) {
    struct Case {
        CalendarDay today;
        int instIdx;
        bool within;
    };
    // Counts the days from today to the 1st of the instalment's month: 2 July to 1 August is 30
    // days, and 1 July is 31. A window already open, or one belonging to the next academic year,
    // is not ahead.
    const Case cases[] = {
        {{2025, 7, 1}, 1, false},                            // 1 August is 31 days away
        {{2025, 7, 2}, 1, true},                             // 30 days away
        {{2025, 7, 31}, 1, true},  {{2025, 8, 1}, 1, false}, // open already
        {{2025, 12, 5}, 3, true},                            // 1 January of the next calendar year
        {{2026, 3, 15}, 0, false}, // April's window belongs to the next academic year
        {{2026, 3, 15}, 3, false}, {{2025, 4, 1}, 0, false}, // instalment 1 is never ahead
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowOpensWithin(c.today, c.instIdx, 30), c.within)
            << c.today.text() << " instalment " << c.instIdx + 1;
}

TEST(FeeCoverage, EachReaderCountsOwedFromItsOwnCutOff) {
    // Equal instalments give running totals of 2500, 5000, 7500 and 10000.
    const Json fee = {{"inst1", 2500}, {"inst2", 2500}, {"inst3", 2500}, {"inst4", 2500}};
    struct Case {
        CalendarDay today;
        double paid;
        double fromWindow, fromDueDate, afterDueDate;
    };
    // Each cut-off adds the unpaid part of every instalment past it. WindowOpens counts open
    // windows, DueDate counts those Due or Overdue, and AfterDueDate counts only Overdue ones. On
    // 16 January with 6000 paid, instalments 3 and 4 are unpaid by 1500 and 2500, giving 4000.
    // Only instalment 3 is overdue, so the last reader gets 1500.
    const Case cases[] = {
        {{2025, 8, 1}, 3000, 2000, 0, 0},        // instalment 2 partly paid, its window open
        {{2025, 8, 16}, 3000, 2000, 2000, 0},    // due today: the dashboard counts it
        {{2025, 8, 17}, 3000, 2000, 2000, 2000}, // overdue from the 17th
        {{2025, 7, 31}, 3000, 0, 0, 0},
        {{2026, 1, 16}, 6000, 4000, 4000, 1500}, // P = C(2): instalment 2 paid
        {{2026, 1, 16}, 7500, 2500, 2500, 0},    // P = C(3): instalment 3 paid
        {{2026, 3, 1}, 10000, 0, 0, 0},          // P = C(4): all paid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpaidOwed(fee, c.paid, c.today, OwedFrom::WindowOpens), c.fromWindow) << c.today.text();
        EXPECT_EQ(unpaidOwed(fee, c.paid, c.today, OwedFrom::DueDate), c.fromDueDate) << c.today.text();
        EXPECT_EQ(unpaidOwed(fee, c.paid, c.today, OwedFrom::AfterDueDate), c.afterDueDate) << c.today.text();
    }
}

TEST(FeeCoverage, OnePaymentNamesEveryInstalmentItFills) {
    const Json fee = {{"inst1", 4500}, {"inst2", 4500}, {"inst3", 4500}, {"inst4", 4500}};
    struct Case {
        double before, amount;
        std::vector<std::tuple<int, double, bool>> shares; // instalment, part, whole
        double beyond;
    };
    // A payment fills instalments from the running total already paid onward. With 4000 before,
    // 14000 pays 500 to finish instalment 1, then 4500 to each later one. whole() holds only when
    // this one payment covers a full instalment, so the 500 is not whole. Anything past the 18000
    // total lands in beyond.
    const Case cases[] = {
        {0, 9000, {{1, 4500, true}, {2, 4500, true}}, 0},
        {0, 3000, {{1, 3000, false}}, 0},
        {3000, 3000, {{1, 1500, false}, {2, 1500, false}}, 0},
        {4500, 4500, {{2, 4500, true}}, 0},
        {4000, 14000, {{1, 500, false}, {2, 4500, true}, {3, 4500, true}, {4, 4500, true}}, 0},
        {17000, 3000, {{4, 1000, false}}, 2000}, // the structure was lowered after earlier payments
        {20000, 500, {}, 500},
    };
    for (const auto& c : cases) {
        const PaymentCover cover = coverPayment(fee, c.before, c.amount);
        ASSERT_EQ(cover.shares.size(), c.shares.size()) << c.before << " + " << c.amount;
        for (size_t i = 0; i < c.shares.size(); ++i) {
            EXPECT_EQ(cover.shares[i].instalment, std::get<0>(c.shares[i])) << c.before << " + " << c.amount;
            EXPECT_EQ(cover.shares[i].part, std::get<1>(c.shares[i])) << c.before << " + " << c.amount;
            EXPECT_EQ(cover.shares[i].whole(), std::get<2>(c.shares[i])) << c.before << " + " << c.amount;
            // Each share carries the full amount of its instalment next to its part.
            EXPECT_EQ(cover.shares[i].amount, 4500);
        }
        EXPECT_EQ(cover.beyond, c.beyond) << c.before << " + " << c.amount;
    }
}
