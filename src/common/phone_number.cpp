/*
 * Recognizes Indian telephone numbers. isPhoneNumber removes an optional "+91" and one separator
 * after it. Without that prefix, it rewrites a bracketed STD code as a plain digit group.
 * groupedDigits then joins the groups into one digit string, and the number passes when it has ten
 * digits not starting with 0, after a leading trunk 0 is dropped from eleven digits.
 */
#include "phone_number.h"

namespace sorvint {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// "(0141) 2304567" as "0141 2304567": an STD code in brackets at the start, one space or hyphen
// (or none) after it. Nothing when the brackets hold anything but a code starting with 0.
std::optional<std::string> withoutBrackets(std::string_view text) {
    if (!text.starts_with('('))
        return std::string(text);
    const auto close = text.find(')');
    // close < 3 needs at least two characters inside the brackets, so "(0)123" is refused.
    if (close == std::string_view::npos || close < 3)
        return std::nullopt;
    const std::string_view code = text.substr(1, close - 1);
    if (code.front() != '0')
        return std::nullopt;
    for (char c : code)
        if (!isAsciiDigit(c))
            return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    if (rest.starts_with(' ') || rest.starts_with('-'))
        rest.remove_prefix(1);
    // The code and the rest are joined with one space so that groupedDigits sees them as two
    // groups. "(0141) 2304567" becomes "0141 2304567". A second blank after the bracket leaves two
    // separators together, which is refused later.
    return std::string(code) + " " + std::string(rest);
}

} // namespace

std::optional<std::string> groupedDigits(std::string_view text, bool hyphens) {
    std::string digits;
    // Starting as true refuses a leading separator and refuses empty text, because the check after
    // the loop then fails.
    bool afterSeparator = true;
    for (char c : text) {
        if (isAsciiDigit(c)) {
            digits += c;
            afterSeparator = false;
        } else if ((c == ' ' || (hyphens && c == '-')) && !afterSeparator) {
            afterSeparator = true;
        } else {
            return std::nullopt;
        }
    }
    if (afterSeparator)
        return std::nullopt;
    return digits;
}

bool isPhoneNumber(std::string_view text) {
    std::string_view rest = text;
    const bool international = rest.starts_with("+91");
    if (international) {
        rest.remove_prefix(3);
        if (rest.starts_with(' ') || rest.starts_with('-'))
            rest.remove_prefix(1);
    }
    // After "+91", brackets are not taken and the trunk 0 is not removed.
    const auto unbracketed = international ? std::optional(std::string(rest)) : withoutBrackets(rest);
    if (!unbracketed)
        return false;
    auto digits = groupedDigits(*unbracketed, true);
    if (!digits)
        return false;
    if (!international && digits->size() == 11 && digits->front() == '0')
        digits->erase(0, 1); // the trunk prefix of a call within the country
    // "0141-2304567" gives 11 digits starting with 0, which become "1412304567" and pass. "+91
    // 98290 12345" gives "9829012345", which also passes.
    return digits->size() == 10 && digits->front() != '0';
}

std::string notPhoneNumberMessage(std::string_view label) {
    return std::string(label) + " must be a 10-digit mobile number or a landline number with its STD code";
}

} // namespace sorvint
