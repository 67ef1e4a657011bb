#pragma once

#include "json.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// A decimal number held exactly as its digits, so that a typed 10.5 compares with a maximum of 10
// without any binary rounding: the integer digits without leading zeros, the fraction digits
// without trailing zeros. Zero is never negative.
struct Decimal {
    bool negative = false;
    std::string whole;    // "10"; empty for zero
    std::string fraction; // "5"; empty for a whole number

    std::string text() const; // "10.5", "-0.25", "0"
    Json json() const;        // a whole number as a whole number, else the nearest double
    bool isZero() const { return whole.empty() && fraction.empty(); }
};

// Text as a number field gives it: an optional sign, digits with at most one point ("7", "7.5",
// ".5", "7."), and an optional exponent ("1e2"); white space around it is ignored. Nothing for
// anything else, or for an exponent so large that the number means nothing here.
std::optional<Decimal> decimalOfText(std::string_view text);

// A number as its shortest decimal form (0.1 stays 0.1), or text read as above; nothing otherwise.
std::optional<Decimal> decimalOf(const Json& value);

// <0, 0 or >0, by value.
int compareDecimal(const Decimal& a, const Decimal& b);

} // namespace sorvint
