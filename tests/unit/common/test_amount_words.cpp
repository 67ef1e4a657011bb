/*
 * Checks that amounts are spelled out in words. Digits are grouped the Indian way into thousands,
 * lakhs and crores. A fraction becomes paise, and a negative amount starts with Minus.
 */
#include "common/amount_words.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(AmountWords, ReceiptsSpellAmountsInLakhsAndCrores) {
    // Groups that are zero are skipped, so 105000001 gives Ten Crore Fifty Lakh One. Counts above
    // ninety-nine crore are spelled as a whole number before Crore, as with One Hundred
    // Twenty-Five Crore.
    const std::pair<double, const char*> cases[] = {
        {0, "Rupees Zero Only"},
        {1, "Rupees One Only"},
        {15, "Rupees Fifteen Only"},
        {20, "Rupees Twenty Only"},
        {45, "Rupees Forty-Five Only"},
        {100, "Rupees One Hundred Only"},
        {110, "Rupees One Hundred Ten Only"},
        {1000, "Rupees One Thousand Only"},
        {4500, "Rupees Four Thousand Five Hundred Only"},
        {9000, "Rupees Nine Thousand Only"},
        {10000, "Rupees Ten Thousand Only"},
        {100000, "Rupees One Lakh Only"},
        {125000, "Rupees One Lakh Twenty-Five Thousand Only"},
        {9999999, "Rupees Ninety-Nine Lakh Ninety-Nine Thousand Nine Hundred Ninety-Nine Only"},
        {10000000, "Rupees One Crore Only"},
        {105000001, "Rupees Ten Crore Fifty Lakh One Only"},
        {1250000000, "Rupees One Hundred Twenty-Five Crore Only"},
        {2500.5, "Rupees Two Thousand Five Hundred and Fifty Paise Only"},
        {-700, "Minus Rupees Seven Hundred Only"},
    };
    for (const auto& [amount, words] : cases)
        EXPECT_EQ(rupeesInWords(amount), words) << amount;
}

TEST(AmountWords, WholeNumbersKeepTheirSign) {
    EXPECT_EQ(numberInWords(0), "Zero");
    EXPECT_EQ(numberInWords(-15), "Minus Fifteen");
    // INT64_MIN has no positive counterpart in a 64-bit integer, so only the Minus prefix is
    // checked.
    EXPECT_EQ(numberInWords(INT64_MIN).substr(0, 6), "Minus ");
}
