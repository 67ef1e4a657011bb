#pragma once

#include "decimal_text.h"

#include <string>

namespace sorvint {

// Exact sums and percentages of decimals: marks such as 7 + 6.7 + 39.4 + 5.8 + 6.1 add up to 65
// and 115 of 200 is 57.5 per cent, with no binary rounding on the way.

Decimal addDecimal(const Decimal& a, const Decimal& b);

// part / whole × 100, rounded to `places` decimals with halves going up (towards the larger
// number) on the exact value; zero when whole is zero.
Decimal percentOf(const Decimal& part, const Decimal& whole, int places);

// The number with exactly `places` decimals ("32.50", "7.00"), cut, not rounded: give it a number
// that has at most that many.
std::string fixedText(const Decimal& d, int places);

// Whether a >= b, by value.
inline bool atLeast(const Decimal& a, const Decimal& b) {
    return compareDecimal(a, b) >= 0;
}

// A whole number as a decimal.
Decimal decimalOfInt(long long n);

} // namespace sorvint
