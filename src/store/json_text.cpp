/*
 * Checks and walks JSON as raw text, without building a document. scanJsonValue keeps its own
 * stack of open brackets and hands leaves to scanScalar, scanString, scanUtf8 and scanNumber.
 * Every failure goes through fail, which throws JsonTextError with a line and column. jsonItemEnd,
 * appendCompactJson and appendIndentedJson track only quotes and bracket depth, so they rely on
 * text that has already passed the scanners.
 */
#include "json_text.h"

#include "../common/json_depth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvint {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Past the end gives the end-of-text message; printable ASCII is quoted as itself, and any other
// byte is shown as hex.
std::string describe(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return "unexpected end of the text";
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x20 && c < 0x7f)
        return std::string("unexpected character '") + static_cast<char>(c) + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", c);
    return std::string("unexpected character ") + code;
}

// An empty `what` falls back to describe; the offset travels with the error for callers that need
// it.
[[noreturn]] void fail(std::string_view text, std::size_t pos, const std::string& what = {}) {
    throw JsonTextError((what.empty() ? describe(text, pos) : what) + " at " + jsonTextPosition(text, pos),
                        pos);
}

// The code unit of the \\uXXXX escape at pos.
unsigned hexUnit(std::string_view text, std::size_t pos) {
    unsigned unit = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        if (pos + k >= text.size() || !isHex(text[pos + k]))
            fail(text, pos + k, "invalid \\u escape");
        char h = text[pos + k];
        unit = unit * 16 + static_cast<unsigned>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    return unit;
}

// The end of the UTF-8 sequence at pos: well formed, shortest form, no surrogates, at most U+10FFFF.
std::size_t scanUtf8(std::string_view text, std::size_t pos) {
    // byte yields 0 past the end, so a cut-off sequence fails the range check instead of reading
    // beyond the text.
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned c = byte(pos);
    // Lead bytes C0, C1 and F5 and up are refused: they start only overlong forms or code points
    // above U+10FFFF.
    std::size_t len = (c >= 0xC2 && c <= 0xDF)   ? 2
                      : (c >= 0xE0 && c <= 0xEF) ? 3
                      : (c >= 0xF0 && c <= 0xF4) ? 4
                                                 : 0;
    if (len == 0)
        fail(text, pos, "invalid UTF-8");
    unsigned lo = 0x80, hi = 0xBF;
    // Tighter second-byte ranges: E0 refuses overlong 3-byte forms, ED refuses surrogates, F0
    // refuses overlong 4-byte forms and F4 caps at U+10FFFF. E2 82 AC passes with the default 80
    // to BF.
    if (c == 0xE0)
        lo = 0xA0;
    else if (c == 0xED)
        hi = 0x9F;
    else if (c == 0xF0)
        lo = 0x90;
    else if (c == 0xF4)
        hi = 0x8F;
    if (byte(pos + 1) < lo || byte(pos + 1) > hi)
        fail(text, pos, "invalid UTF-8");
    for (std::size_t k = 2; k < len; ++k)
        if (byte(pos + k) < 0x80 || byte(pos + k) > 0xBF)
            fail(text, pos, "invalid UTF-8");
    return pos + len;
}

// The end of the string token whose opening quote is at pos; checks escapes and control characters.
std::size_t scanString(std::string_view text, std::size_t pos) {
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t p = pos + 1;
    for (;;) {
        // Photos are long runs of plain characters: skip them in a tight loop.
        while (p < n) {
            unsigned char c = static_cast<unsigned char>(s[p]);
            // Only a quote, a backslash, a control byte or a non-ASCII byte needs more than a step
            // forward.
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++p;
        }
        if (p >= n)
            fail(text, p, "unterminated text");
        char c = s[p];
        if (c == '"')
            return p + 1;
        if (static_cast<unsigned char>(c) >= 0x80) {
            p = scanUtf8(text, p);
            continue;
        }
        if (c != '\\')
            fail(text, p, "control character inside a text");
        if (p + 1 >= n)
            fail(text, p + 1);
        char e = s[p + 1];
        if (e == 'u') {
            // Surrogates come in pairs, or the text cannot be read back as UTF-8.
            unsigned unit = hexUnit(text, p);
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                fail(text, p, "unpaired surrogate in a \\u escape");
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (p + 7 >= n || s[p + 6] != '\\' || s[p + 7] != 'u')
                    fail(text, p, "unpaired surrogate in a \\u escape");
                unsigned low = hexUnit(text, p + 6);
                if (low < 0xDC00 || low > 0xDFFF)
                    fail(text, p, "unpaired surrogate in a \\u escape");
                p += 6;
            }
            p += 6;
        } else if (std::strchr("\"\\/bfnrt", e) && e != '\0') {
            p += 2;
        } else {
            fail(text, p + 1, "invalid escape");
        }
    }
}

// Grammar: an optional minus, then a lone 0 or a run of digits, then an optional fraction and
// exponent. In "01" this stops after the 0 and leaves the 1 for the caller to refuse.
std::size_t scanNumber(std::string_view text, std::size_t p) {
    const std::size_t n = text.size();
    const std::size_t start = p;
    bool exponent = false;
    if (p < n && text[p] == '-')
        ++p;
    if (p >= n || !isDigit(text[p]))
        fail(text, p);
    if (text[p] == '0')
        ++p;
    else
        while (p < n && isDigit(text[p]))
            ++p;
    if (p < n && text[p] == '.') {
        ++p;
        if (p >= n || !isDigit(text[p]))
            fail(text, p);
        while (p < n && isDigit(text[p]))
            ++p;
    }
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < n && (text[p] == '+' || text[p] == '-'))
            ++p;
        if (p >= n || !isDigit(text[p]))
            fail(text, p);
        while (p < n && isDigit(text[p]))
            ++p;
        exponent = true;
    }
    // A number too large for a double cannot be read back.
    if (exponent || p - start > 300) {
        std::string digits(text.substr(start, p - start));
        if (std::isinf(std::strtod(digits.c_str(), nullptr)))
            fail(text, start, "number too large");
    }
    return p;
}

std::size_t scanLiteral(std::string_view text, std::size_t p, std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal and fails.
    if (text.substr(p, word.size()) != word)
        fail(text, p);
    return p + word.size();
}

// A scalar (string, number, literal) at pos, or fail.
std::size_t scanScalar(std::string_view text, std::size_t p) {
    if (p >= text.size())
        fail(text, p);
    switch (text[p]) {
    case '"':
        return scanString(text, p);
    case 't':
        return scanLiteral(text, p, "true");
    case 'f':
        return scanLiteral(text, p, "false");
    case 'n':
        return scanLiteral(text, p, "null");
    default:
        // Anything else goes to scanNumber, which fails on a character that cannot start a number.
        return scanNumber(text, p);
    }
}

// A member's name and its colon, starting at p: where the member's value starts.
std::size_t skipMemberName(std::string_view text, std::size_t p) {
    if (p >= text.size() || text[p] != '"')
        fail(text, p, p >= text.size() ? "" : "expected a member name");
    p = skipJsonSpace(text, scanString(text, p));
    if (p >= text.size() || text[p] != ':')
        fail(text, p, p >= text.size() ? "" : "expected ':'");
    return skipJsonSpace(text, p + 1);
}

} // namespace

std::size_t skipJsonSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    return pos;
}

std::string jsonTextPosition(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::size_t scanJsonValue(std::string_view text, std::size_t pos, std::size_t depth) {
    // Iterative, so that deep nesting cannot exhaust the stack.
    std::vector<char> open; // '{' or '['
    std::size_t p = skipJsonSpace(text, pos);
    for (;;) {
        // A value starts here.
        if (p < text.size() && (text[p] == '{' || text[p] == '[')) {
            // The limit counts the containers the caller reported plus those open here.
            if (depth + open.size() >= kMaxJsonDepth)
                fail(text, p, "a value " + tooDeepMessage());
            char c = text[p];
            p = skipJsonSpace(text, p + 1);
            // An empty container is a complete value at once; nothing is pushed.
            if (p < text.size() && text[p] == (c == '{' ? '}' : ']')) {
                ++p;
            } else {
                open.push_back(c);
                // After '{' a member name and its colon must come before the value.
                if (c == '{')
                    p = skipMemberName(text, p);
                continue;
            }
        } else {
            p = scanScalar(text, p);
        }
        // A value ended: close containers or go on to the next member or element.
        for (;;) {
            if (open.empty())
                return p;
            p = skipJsonSpace(text, p);
            if (p >= text.size())
                fail(text, p);
            char c = text[p];
            // A closing bracket ends the inner container and the loop goes on, since that may end
            // an outer value too.
            if (c == (open.back() == '{' ? '}' : ']')) {
                open.pop_back();
                ++p;
                continue;
            }
            if (c != ',')
                fail(text, p,
                     describe(text, p) +
                         (open.back() == '{' ? ", expected ',' or '}'" : ", expected ',' or ']'"));
            p = skipJsonSpace(text, p + 1);
            if (open.back() == '{')
                p = skipMemberName(text, p);
            break;
        }
    }
}

void checkJsonText(std::string_view text) {
    std::size_t end = skipJsonSpace(text, scanJsonValue(text, 0));
    // Whitespace after the value is allowed; any other byte fails.
    if (end != text.size())
        fail(text, end, describe(text, end) + " after the end of the value");
}

namespace detail {

std::size_t jsonItemEnd(std::string_view text, std::size_t pos) {
    const std::size_t n = text.size();
    std::size_t p = pos;
    int depth = 0;
    while (p < n) {
        char c = text[p];
        if (c == '"') {
            ++p;
            for (;;) {
                // Skips to the next quote with memchr, which matters for long strings such as
                // photos.
                const char* q = static_cast<const char*>(std::memchr(text.data() + p, '"', n - p));
                if (!q)
                    return n;
                std::size_t at = static_cast<std::size_t>(q - text.data());
                // A quote preceded by an odd run of backslashes is escaped.
                std::size_t back = 0;
                // Counts the backslashes right before the quote, but not beyond the string's
                // start. In "a\\" the run is 2, which is even, so that quote ends the string.
                while (at - back > p && text[at - back - 1] == '\\')
                    ++back;
                p = at + 1;
                if (back % 2 == 0)
                    break;
            }
            // At the top level a string is a whole item, such as a member name, so its end is
            // returned.
            if (depth == 0)
                return p;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // A closing bracket at the top level belongs to the enclosing container and ends a
            // scalar before it.
            if (depth == 0)
                return p;
            if (--depth == 0)
                return p + 1;
        } else if (depth == 0 && (c == ',' || c == ':' || isSpace(c))) {
            return p;
        }
        ++p;
    }
    // The end of the text also ends a top-level scalar such as a bare number.
    return p;
}

} // namespace detail

std::string decodeJsonString(std::string_view token) {
    // With no escapes, the text between the quotes is the decoded string; otherwise the full
    // parser decodes it.
    if (token.find('\\') == std::string_view::npos && token.size() >= 2)
        return std::string(token.substr(1, token.size() - 2));
    return Json::parse(token).get<std::string>();
}

void appendCompactJson(std::string_view value, std::string& out) {
    const std::size_t n = value.size();
    std::size_t p = 0;
    while (p < n) {
        char c = value[p];
        // Strings are copied whole, so whitespace inside them is kept while whitespace between
        // tokens is dropped.
        if (c == '"') {
            std::size_t end = detail::jsonItemEnd(value, p);
            out.append(value.substr(p, end - p));
            p = end;
        } else {
            if (!isSpace(c))
                out.push_back(c);
            ++p;
        }
    }
}

// depth starts at indent, and each newline writes two spaces per level. Example: {"a":[1]} at
// indent 0 becomes {, newline, two spaces, "a": [, newline, four spaces, 1, newline, two spaces,
// ], newline, }.
void appendIndentedJson(std::string_view value, int indent, std::string& out) {
    auto newline = [&](int depth) {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    };
    const std::size_t n = value.size();
    int depth = indent;
    std::size_t p = skipJsonSpace(value, 0);
    while (p < n) {
        char c = value[p];
        if (c == '"') {
            std::size_t end = detail::jsonItemEnd(value, p);
            out.append(value.substr(p, end - p));
            p = end;
            continue;
        }
        if (isSpace(c)) {
            ++p;
            continue;
        }
        if (c == '{' || c == '[') {
            std::size_t next = skipJsonSpace(value, p + 1);
            if (next < n && (value[next] == '}' || value[next] == ']')) {
                // Empty containers stay on one line.
                out.push_back(c);
                out.push_back(value[next]);
                p = next + 1;
                continue;
            }
            out.push_back(c);
            newline(++depth);
        } else if (c == '}' || c == ']') {
            newline(--depth);
            out.push_back(c);
        } else if (c == ',') {
            out.push_back(',');
            newline(depth);
        } else if (c == ':') {
            out.append(": ");
        } else {
            out.push_back(c);
        }
        ++p;
    }
}

} // namespace sorvint
