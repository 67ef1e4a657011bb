/*
 * Compares two texts by decoding both to code points and comparing a case-folded weight at each
 * position. When those tie it compares length, then case alone at the first position that differs.
 * The weight puts the character's group above the code point, so the group decides the order
 * before the character does.
 */
#include "text_order.h"

#include <cstdint>
#include <vector>

namespace sorvint {

namespace {

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a continuation byte or an invalid lead
        // byte.
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // A bad sequence gives its lead byte as the code point and moves on by one byte, so the
        // rest of the text is still decoded.
        out.push_back(ok ? cp : b);
        i += ok ? len : 1;
    }
    return out;
}

bool isUpper(char32_t c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char32_t c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// The weight that decides the order before case is looked at.
std::uint64_t primary(char32_t c) {
    if (isUpper(c))
        c = c - 'A' + 'a';
    const std::uint64_t group = c >= 0x80 ? 3 : isLower(c) ? 2 : isDigit(c) ? 1 : 0;
    // 'B' folds to 'b' in group 2, giving (2<<32)|0x62, which lies above every digit in group 1.
    return (group << 32) | c;
}

} // namespace

int compareText(std::string_view a, std::string_view b) {
    const auto x = codePoints(a);
    const auto y = codePoints(b);
    const size_t n = x.size() < y.size() ? x.size() : y.size();
    for (size_t i = 0; i < n; ++i) {
        const auto px = primary(x[i]), py = primary(y[i]);
        if (px != py)
            return px < py ? -1 : 1;
    }
    // Reached only when every shared position ties, so the shorter text, which matches the start
    // of the other ignoring case, comes first.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return isLower(x[i]) ? -1 : 1; // same letter, other case: lower case first
    return 0;
}

} // namespace sorvint
