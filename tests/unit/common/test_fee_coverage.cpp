#include "common/fee_coverage.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(FeeCoverage, PaymentsFillTheInstalmentsInOrder) {
    const Json fee = {{"inst1", 2500}, {"inst2", 2500}, {"inst3", "2500"}, {"inst4", 2501}};
    struct Case {
        double paid;
        std::array<double, 4> unpaid;
        std::array<bool, 4> paidFlags;
    };
    const Case cases[] = {
        {0, {2500, 2500, 2500, 2501}, {false, false, false, false}},
        {2500, {0, 2500, 2500, 2501}, {true, false, false, false}},
        {3000, {0, 2000, 2500, 2501}, {true, false, false, false}},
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
    const Json payments = Json::parse(R"([
        {"studentId": 3, "amount": 1000}, {"studentId": 3.0, "amount": "500"},
        {"studentId": "3", "amount": 70}, {"studentId": null, "amount": 5},
        {"amount": 1}, {"studentId": 4, "amount": "abc"}, {"studentId": 4, "amount": 250}
    ])");
    const PaymentTotals totals(payments);
    EXPECT_EQ(totals.paidBy(3), 1500);
    EXPECT_EQ(totals.paidBy(3.0), 1500);
    EXPECT_EQ(totals.paidBy("3"), 70);
    EXPECT_EQ(totals.paidBy(4), 250);
    EXPECT_EQ(totals.paidBy(5), 0);
    EXPECT_EQ(totals.paidBy(Json()), 0);
    EXPECT_EQ(totals.total(), 1826);
}
