/*
 * Reads typed or JSON numbers into Decimal (a sign with whole and fraction digit strings), and
 * compares and prints them exactly. decimalOfText collects the digits and where the point falls,
 * shifts the point by any exponent, pads with zeros, and strips the leading and trailing zeros
 * that carry no value, so every Decimal it builds is normalised. compareMagnitude depends on that
 * form. decimalOf sends JSON numbers and strings through the same parser.
 */
#include "decimal_text.h"

#include "form_text.h"

#include <charconv>
#include <cstdint>

namespace sorvint {

namespace {

// Exponents above this are refused, which also keeps the running exponent far from int overflow.
constexpr int kLargestExponent = 400;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The magnitude comparison of two normalised decimals.
int compareMagnitude(const Decimal& a, const Decimal& b) {
    // With no leading zeros, more whole digits means a larger number, so length decides before
    // text order.
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (int c = a.whole.compare(b.whole))
        return c < 0 ? -1 : 1;
    if (int c = a.fraction.compare(b.fraction)) // no trailing zeros: text order is value order
        return c < 0 ? -1 : 1;
    return 0;
}

} // namespace

std::string Decimal::text() const {
    std::string out = negative ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

Json Decimal::json() const {
    // Up to 15 digits always fits std::int64_t; for zero the whole digits are empty, the parse
    // fails and n stays 0.
    if (fraction.empty() && whole.size() <= 15) {
        std::int64_t n = 0;
        std::from_chars(whole.data(), whole.data() + whole.size(), n);
        return Json(negative ? -n : n);
    }
    const std::string t = text();
    double d = 0;
    std::from_chars(t.data(), t.data() + t.size(), d);
    return Json(d);
}

std::optional<Decimal> decimalOfText(std::string_view raw) {
    const std::string text = trimmed(raw);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    // pointAt counts the digits before the point; a second point ends the scan like any other
    // character.
    int pointAt = -1;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digits += text[i];
        else if (text[i] == '.' && pointAt < 0)
            pointAt = static_cast<int>(digits.size());
        else
            break;
    }
    if (digits.empty())
        return std::nullopt;
    if (pointAt < 0)
        pointAt = static_cast<int>(digits.size());
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        int exponent = 0;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i]) || exponent > kLargestExponent)
                return std::nullopt;
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponent > kLargestExponent)
            return std::nullopt;
        // Example: "1.25e1" gives digits "125" with the point after the first digit, moved one
        // place to after the second: whole "12", fraction "5".
        pointAt += expNegative ? -exponent : exponent;
    }
    // Place the point anywhere, padding with zeros, then trim the zeros that mean nothing.
    if (pointAt < 0) {
        // Example: "5e-3" leaves the point two places before the first digit, so two zeros go in
        // front and the fraction is "005".
        digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
        pointAt = 0;
    }
    if (pointAt > static_cast<int>(digits.size()))
        digits.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    Decimal d;
    d.whole = digits.substr(0, static_cast<std::size_t>(pointAt));
    d.fraction = digits.substr(static_cast<std::size_t>(pointAt));
    d.whole.erase(0, d.whole.find_first_not_of('0') == std::string::npos ? d.whole.size()
                                                                         : d.whole.find_first_not_of('0'));
    const auto lastDigit = d.fraction.find_last_not_of('0');
    // A fraction of only zeros is erased entirely, so "7.00" ends as whole "7" with no fraction.
    d.fraction.erase(lastDigit == std::string::npos ? 0 : lastDigit + 1);
    // The sign is dropped on zero, so "-0" equals "0".
    d.negative = negative && !d.isZero();
    return d;
}

std::optional<Decimal> decimalOf(const Json& value) {
    if (value.is_number())
        return decimalOfText(std::string_view(value.dump()));
    if (value.is_string())
        return decimalOfText(std::string_view(value.get_ref<const std::string&>()));
    return std::nullopt;
}

int compareDecimal(const Decimal& a, const Decimal& b) {
    // The signs decide first; zero is never negative, so -0.5 against 0 gives -1 here.
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int m = compareMagnitude(a, b);
    // Between two negatives, the larger magnitude is the smaller value.
    return a.negative ? -m : m;
}

} // namespace sorvint
