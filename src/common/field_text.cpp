/*
 * Reads record fields as text and trims Unicode white space from UTF-8 strings. trimmed strips
 * whole space characters from both ends: leadingSpace recognises one at the front, and
 * trailingSpace tests the last one, two or three bytes for one. The field readers differ in which
 * JSON types they turn into text.
 */
#include "field_text.h"

namespace sorvint {

namespace {

// The length of the white-space character at the start of `s` (UTF-8), or 0.
std::size_t leadingSpace(std::string_view s) {
    if (s.empty())
        return 0;
    const unsigned char c = s[0];
    // ASCII space, plus tab, line feed, vertical tab, form feed and carriage return.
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
        // A match must span the whole tail, so a space character is never recognised from its
        // middle bytes.
        if (leadingSpace(tail) == len)
            return len;
    }
    return 0;
}

} // namespace

std::string fieldText(const Json& record, const char* name) {
    if (!record.is_object())
        return "";
    auto it = record.find(name);
    if (it == record.end())
        return "";
    if (it->is_string())
        return it->get<std::string>();
    // Numbers and booleans come out as their JSON text ("7", "true"); null, arrays and objects
    // come out empty.
    if (it->is_number() || it->is_boolean())
        return it->dump();
    return "";
}

std::string trimmed(std::string_view text) {
    while (std::size_t n = leadingSpace(text))
        text.remove_prefix(n);
    while (std::size_t n = trailingSpace(text))
        text.remove_suffix(n);
    return std::string(text);
}

std::string textOnlyField(const Json& record, const char* name) {
    auto it = record.find(name);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string fieldAsWritten(const Json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || it->is_null())
        return {};
    // Unlike fieldText, this keeps arrays and objects as their JSON text; only a missing or null
    // field gives empty.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string trimmedField(const Json& record, const char* name) {
    return trimmed(fieldText(record, name));
}

} // namespace sorvint
