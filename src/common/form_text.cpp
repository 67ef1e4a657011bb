/*
 * Reads loosely typed form values. Text is trimmed, and numbers may come as JSON numbers or as
 * text. Characters are counted and cut by UTF-8 lead bytes, never by raw bytes. recordKeyOf sends
 * text through numberOf before recordIdOf, and upperCode chains trimmedText, ASCII upper-casing
 * and cutToLength.
 */
#include "form_text.h"

#include "record_id.h"

#include <charconv>
#include <cmath>

namespace sorvint {

std::string trimmedText(const Json& value) {
    if (value.is_string())
        return trimmed(value.get_ref<const std::string&>());
    if (value.is_number())
        return value.dump();
    return {};
}

std::optional<double> numberOf(const Json& value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    std::string text = trimmed(value.get_ref<const std::string&>());
    // std::from_chars does not accept a leading '+', so it is removed first: " +12 " becomes "12"
    // and then 12. A second sign, as in "+-3", still fails the parse.
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    if (text.empty())
        return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // The whole trimmed text must be used. from_chars reads "inf" and "nan", and isfinite turns
    // those down.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> recordKeyOf(const Json& value) {
    if (value.is_string()) {
        auto d = numberOf(value);
        // Text ids pass through a double, so "3" and "3.0" both give 3, while "3.5", "0" and "abc"
        // give nothing.
        return d ? recordIdOf(Json(*d)) : std::nullopt;
    }
    return recordIdOf(value);
}

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character adds
    // one whatever its byte length.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string cutToLength(std::string_view text, std::size_t maxLength) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // The check runs only at a lead byte, so the cut always falls before a character starts.
        // Cutting "añb" to 2 keeps both bytes of "ñ".
        if (chars == maxLength)
            return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

std::string upperCode(const Json& value, std::size_t maxLength) {
    std::string code = trimmedText(value);
    for (char& c : code)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The text is trimmed again because the cut can end on a blank: "ab cd" cut to 3 gives "AB "
    // and then "AB".
    return trimmed(cutToLength(code, maxLength));
}

} // namespace sorvint
