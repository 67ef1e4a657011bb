#include "form_text.h"

#include "record_id.h"

#include <charconv>
#include <cmath>

namespace sorvint {

namespace {

// The length of the white-space character at the start of `s` (UTF-8), or 0.
std::size_t leadingSpace(std::string_view s) {
    if (s.empty())
        return 0;
    const unsigned char c = s[0];
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    static const std::string_view wide[] = {"\u00A0", "\u1680", "\u2028", "\u2029",
                                            "\u202F", "\u205F", "\u3000", "\uFEFF"};
    for (auto w : wide)
        if (s.starts_with(w))
            return w.size();
    // U+2000 to U+200A
    if (s.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(s[1]) == 0x80 &&
        static_cast<unsigned char>(s[2]) >= 0x80 && static_cast<unsigned char>(s[2]) <= 0x8A)
        return 3;
    return 0;
}

std::size_t trailingSpace(std::string_view s) {
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
        std::string_view tail = s.substr(s.size() - len);
        if (leadingSpace(tail) == len)
            return len;
    }
    return 0;
}

} // namespace

std::string trimText(std::string_view text) {
    while (std::size_t n = leadingSpace(text))
        text.remove_prefix(n);
    while (std::size_t n = trailingSpace(text))
        text.remove_suffix(n);
    return std::string(text);
}

std::string trimmedText(const Json& value) {
    if (value.is_string())
        return trimText(value.get_ref<const std::string&>());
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
    std::string text = trimText(value.get_ref<const std::string&>());
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    if (text.empty())
        return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> recordKeyOf(const Json& value) {
    if (value.is_string()) {
        auto d = numberOf(value);
        return d ? recordIdOf(Json(*d)) : std::nullopt;
    }
    return recordIdOf(value);
}

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string cutToLength(std::string_view text, std::size_t maxLength) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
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
    return trimText(cutToLength(code, maxLength));
}

} // namespace sorvint
