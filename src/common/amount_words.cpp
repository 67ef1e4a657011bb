/*
 * Spells whole numbers and rupee amounts in English words in the Indian grouping: positiveInWords
 * splits a magnitude into crore, lakh, thousand and hundreds groups, numberInWords adds zero and
 * the sign, and rupeesInWords rounds an amount to whole paise, spells the rupees with
 * numberInWords and the paise with belowHundred.
 */
#include "amount_words.h"

#include <cmath>

namespace sorvint {

namespace {

// Index 0 is empty so that a zero unit or group adds no words.
const char* const kUnits[] = {"",        "One",     "Two",       "Three",    "Four",
                              "Five",    "Six",     "Seven",     "Eight",    "Nine",
                              "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                              "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Entries 0 and 1 are never read: belowHundred takes every number under 20 from kUnits.
const char* const kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                             "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

void append(std::string& out, const std::string& words) {
    if (words.empty())
        return;
    if (!out.empty())
        out += ' ';
    out += words;
}

// 1 .. 99; empty for 0.
std::string belowHundred(int n) {
    if (n < 20)
        return kUnits[n];
    std::string out = kTens[n / 10];
    if (n % 10)
        out += std::string("-") + kUnits[n % 10];
    return out;
}

// 1 .. 999; empty for 0.
std::string belowThousand(int n) {
    std::string out;
    if (n >= 100)
        out = std::string(kUnits[n / 100]) + " Hundred";
    append(out, belowHundred(n % 100));
    return out;
}

// A positive number; crores of more than two digits are themselves written in this system
// ("One Hundred Twenty-Five Crore").
std::string positiveInWords(std::uint64_t n) {
    // Example 125000: no crores; 125000 / 100000 = 1 gives "One Lakh", leaving 25000; 25 gives
    // "Twenty-Five Thousand", leaving 0, which belowThousand turns into nothing.
    std::string out;
    if (n >= 10'000'000) {
        out = positiveInWords(n / 10'000'000) + " Crore";
        n %= 10'000'000;
    }
    if (n >= 100'000) {
        append(out, belowHundred(static_cast<int>(n / 100'000)) + " Lakh");
        n %= 100'000;
    }
    if (n >= 1000) {
        append(out, belowHundred(static_cast<int>(n / 1000)) + " Thousand");
        n %= 1000;
    }
    append(out, belowThousand(static_cast<int>(n)));
    return out;
}

} // namespace

std::string numberInWords(std::int64_t number) {
    if (number == 0)
        return "Zero";
    // Negating number + 1 keeps the most negative int64 from overflowing; the 1 is added back in
    // unsigned arithmetic.
    const std::uint64_t magnitude =
        number < 0 ? static_cast<std::uint64_t>(-(number + 1)) + 1 : static_cast<std::uint64_t>(number);
    return (number < 0 ? "Minus " : "") + positiveInWords(magnitude);
}

std::string rupeesInWords(double amount) {
    // Beyond a lakh crore of crores no receipt goes; the bound keeps the rounding defined.
    if (!std::isfinite(amount) || std::fabs(amount) > 1e15)
        amount = 0;
    const bool negative = amount < 0;
    const auto paiseTotal = static_cast<std::int64_t>(std::llround(std::fabs(amount) * 100));
    const std::int64_t rupees = paiseTotal / 100;
    const int paise = static_cast<int>(paiseTotal % 100);
    // A negative amount that rounds to 0 paise, such as -0.004, prints without "Minus"; 12.5
    // becomes 1250 paise and "Rupees Twelve and Fifty Paise Only".
    std::string out = negative && paiseTotal ? "Minus Rupees " : "Rupees ";
    out += numberInWords(rupees);
    if (paise)
        out += " and " + belowHundred(paise) + " Paise";
    return out + " Only";
}

} // namespace sorvint
