/*
 * Exact arithmetic on Decimal values, held as a sign, whole digits and fraction digits, without
 * floating point: addDecimal sums two values and percentOf gives a percentage with halves rounded
 * upward. Both first try 64-bit integers counting 10^-scale units through unitsOf and ofUnits, and
 * fall back to digit-string arithmetic on the scaled values through scaled and unscaled when the
 * digits do not fit.
 */
#include "decimal_arith.h"

#include <algorithm>
#include <optional>
#include <string>

namespace sorvint {

namespace {

// Whole numbers of any length as their decimal digits, most significant first, no leading zeros
// ("" is zero), with a sign beside.

std::string stripZeros(std::string d) {
    const auto first = d.find_first_not_of('0');
    return first == std::string::npos ? std::string() : d.substr(first);
}

int compareDigits(const std::string& a, const std::string& b) {
    // Relies on no leading zeros: the longer string is the larger number.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string addDigits(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    // The carry keeps the loop going past the longer operand: 95 + 7 gives 102, the final 1 coming
    // from the carry alone.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int s = carry;
        if (i < a.size())
            s += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            s += b[b.size() - 1 - i] - '0';
        out += static_cast<char>('0' + s % 10);
        carry = s / 10;
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

// a - b for a >= b.
std::string subDigits(const std::string& a, const std::string& b) {
    std::string out;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int s = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = s < 0;
        // A negative step borrows 1 from the next digit: "100" - "1" builds 0, 9, 9 from the right
        // and gives "99" once the leading zero goes.
        out += static_cast<char>('0' + (s + 10) % 10);
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

// a / b, rounded down, for b > 0: long division one digit at a time.
std::string divDigits(const std::string& a, const std::string& b) {
    std::string quotient, rest;
    for (char c : a) {
        rest = stripZeros(rest + c);
        int q = 0;
        // rest stays below ten times b before each new digit, so q is a single digit 0..9.
        while (compareDigits(rest, b) >= 0) {
            rest = subDigits(rest, b);
            ++q;
        }
        quotient += static_cast<char>('0' + q);
    }
    return stripZeros(quotient);
}

struct Signed {
    bool negative = false;
    std::string digits;
};

Signed addSigned(const Signed& a, const Signed& b) {
    if (a.negative == b.negative)
        return {a.negative, addDigits(a.digits, b.digits)};
    if (compareDigits(a.digits, b.digits) >= 0) {
        std::string d = subDigits(a.digits, b.digits);
        // A zero difference is never negative.
        return {a.negative && !d.empty(), d};
    }
    return {b.negative, subDigits(b.digits, a.digits)};
}

// The decimal times 10^scale, for a scale at least its number of fraction digits.
Signed scaled(const Decimal& d, std::size_t scale) {
    // Example: 12.5 at scale 2 gives "1250".
    return {d.negative, stripZeros(d.whole + d.fraction + std::string(scale - d.fraction.size(), '0'))};
}

Decimal unscaled(const Signed& s, std::size_t scale) {
    std::string digits = s.digits;
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    return *decimalOfText((s.negative ? "-" : "") + digits.substr(0, digits.size() - scale) + "." +
                          digits.substr(digits.size() - scale) + "0");
}

// Marks and maxima are short numbers: those go through 64-bit integers of 10^-scale units, which
// hold up to 18 digits exactly; longer ones take the digit strings above.
constexpr std::size_t kShortDigits = 17;

std::optional<long long> unitsOf(const Decimal& d, std::size_t scale, std::size_t maxDigits) {
    // Whole digits plus scale bound the digits of the unit count; at 17 each value stays below
    // 10^17, so the sum of two fits in a long long.
    if (d.whole.size() + scale > maxDigits)
        return std::nullopt;
    long long v = 0;
    for (char c : d.whole)
        v = v * 10 + (c - '0');
    // Fraction digits past the scale are not read; every caller here passes a scale of at least
    // the fraction's length.
    for (std::size_t i = 0; i < scale; ++i)
        v = v * 10 + (i < d.fraction.size() ? d.fraction[i] - '0' : 0);
    return d.negative ? -v : v;
}

Decimal ofUnits(long long v, std::size_t scale) {
    Decimal d;
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    // Example: 1250 at scale 3 splits into "1" and "250", the trailing zero goes, giving 1.25; a
    // zero result is never negative.
    d.whole = digits.substr(0, digits.size() - scale);
    d.fraction = digits.substr(digits.size() - scale);
    const auto first = d.whole.find_first_not_of('0');
    d.whole.erase(0, first == std::string::npos ? d.whole.size() : first);
    const auto last = d.fraction.find_last_not_of('0');
    d.fraction.erase(last == std::string::npos ? 0 : last + 1);
    d.negative = v < 0 && !d.isZero();
    return d;
}

// Rounded down, for d > 0.
long long floorDiv(long long n, long long d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

} // namespace

Decimal addDecimal(const Decimal& a, const Decimal& b) {
    const std::size_t scale = std::max(a.fraction.size(), b.fraction.size());
    const auto x = unitsOf(a, scale, kShortDigits);
    const auto y = x ? unitsOf(b, scale, kShortDigits) : std::nullopt;
    if (x && y)
        return ofUnits(*x + *y, scale);
    return unscaled(addSigned(scaled(a, scale), scaled(b, scale)), scale);
}

Decimal percentOf(const Decimal& part, const Decimal& whole, int places) {
    if (whole.isZero())
        return Decimal{};
    const std::size_t scale = std::max(part.fraction.size(), whole.fraction.size());
    if (places >= 0 && places <= 2) {
        // 2 · part · 10^(places+2) stays below 2 · 10^17 for parts of up to 13 digits.
        const auto p = unitsOf(part, scale, 13);
        const auto w = p ? unitsOf(whole, scale, 13) : std::nullopt;
        if (p && w) {
            // Multiplying numerator and divisor by the sign of whole makes the divisor positive,
            // as floorDiv needs. Example 1 of 8 at 0 places: (2·1·100 + 8) / 16 = 13, so 12.5
            // rounds to 13; -1 of 8 gives floor(-192 / 16) = -12, halves going upward.
            const long long sign = *w < 0 ? -1 : 1;
            long long power = 100;
            for (int i = 0; i < places; ++i)
                power *= 10;
            return ofUnits(floorDiv(2 * sign * *p * power + sign * *w, 2 * sign * *w),
                           static_cast<std::size_t>(places));
        }
    }
    // Both are scaled by the same power of ten, so their ratio is that of the original values.
    Signed num = scaled(part, scale);
    Signed den = scaled(whole, scale);
    // Halves up: floor((2 · part · 10^(places+2) + whole) / (2 · whole)), with whole made positive.
    if (den.negative) {
        den.negative = false;
        // A negative whole flips both signs, leaving the quotient unchanged and the divisor
        // positive.
        num.negative = !num.negative && !num.digits.empty();
    }
    // Doubling and appending places + 2 zeros multiplies by 2 · 10^(places+2); stripZeros keeps a
    // zero part as "".
    num.digits = stripZeros(addDigits(num.digits, num.digits) + std::string(places + 2, '0'));
    num = addSigned(num, den);
    const std::string twice = addDigits(den.digits, den.digits);
    Signed q;
    if (!num.negative) {
        q.digits = divDigits(num.digits, twice);
    } else {
        // floor of a negative quotient: minus the ceiling of its size
        q.digits = divDigits(addDigits(num.digits, subDigits(twice, "1")), twice);
        q.negative = !q.digits.empty();
    }
    return unscaled(q, static_cast<std::size_t>(places));
}

std::string fixedText(const Decimal& d, int places) {
    std::string out = d.negative ? "-" : "";
    out += d.whole.empty() ? "0" : d.whole;
    if (places > 0) {
        // Extra fraction digits are cut, not rounded: 1.256 at 2 places is "1.25", and 0.5 at 0
        // places is "0".
        std::string fraction = d.fraction.substr(0, static_cast<std::size_t>(places));
        fraction.append(static_cast<std::size_t>(places) - fraction.size(), '0');
        out += "." + fraction;
    }
    return out;
}

Decimal decimalOfInt(long long n) {
    return *decimalOfText(std::to_string(n));
}

} // namespace sorvint
