/*
 * Turns record values into document text and screens the addresses, colours and names that a
 * printed document takes in. The text helpers work byte by byte on UTF-8 and change only the bytes
 * they recognise. The address and colour checks accept a string only when every character fits a
 * fixed pattern, so anything else is refused rather than altered.
 */
#include "document_text.h"

namespace sorvint {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isAlnum(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string upperCased(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE, all but the division sign, have their capital 32 places earlier.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                out[i + 1] = static_cast<char>(next - 32);
            // The second byte is consumed whether or not it changed, so it is never read as a lead
            // byte.
            ++i;
        }
    }
    return out;
}

std::string orDash(std::string text) {
    return text.empty() ? "—" : text;
}

std::string blanksAsUnderscores(std::string_view text) {
    std::string out;
    bool inRun = false;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t width = isBlank(text[i]) ? 1 : 0;
        // A no-break space is the two bytes C2 A0, and width skips its second byte. Example: "Ravi
        // Kumar" gives "Ravi_Kumar".
        if (text.substr(i, 2) == "\xC2\xA0")
            width = 2;
        if (width) {
            if (!inRun)
                out += '_';
            inRun = true;
            i += width - 1;
        } else {
            out += text[i];
            inRun = false;
        }
    }
    return out;
}

bool isDocumentImage(std::string_view address) {
    // Any address starting with this prefix is accepted here, with no further check on the rest.
    if (address.starts_with("data:image/"))
        return true;
    if (!address.starts_with("photo/"))
        return false;
    std::string_view rest = address.substr(6);
    size_t digits = 0;
    while (digits < rest.size() && isDigit(rest[digits]))
        ++digits;
    if (digits == 0)
        return false;
    rest = rest.substr(digits);
    if (rest.empty())
        return true;
    // Example: "photo/12" and "photo/12?v=a3" pass; "photo/12?v=" and "photo/12#x" do not.
    if (!rest.starts_with("?v=") || rest.size() == 3)
        return false;
    for (char c : rest.substr(3))
        if (!isAlnum(c))
            return false;
    return true;
}

bool isImageDataUrl(std::string_view address) {
    constexpr std::string_view kHead = "data:image/";
    if (!address.starts_with(kHead))
        return false;
    std::string_view rest = address.substr(kHead.size());
    const size_t semi = rest.find(";base64,");
    // semi == 0 means an empty image type, as in "data:image/;base64,".
    if (semi == 0 || semi == std::string_view::npos)
        return false;
    for (char c : rest.substr(0, semi))
        if (!isAlnum(c) && c != '.' && c != '+' && c != '-')
            return false;
    // 8 is the length of ";base64,"; what follows must be non-empty and use only base64
    // characters.
    const std::string_view data = rest.substr(semi + 8);
    if (data.empty())
        return false;
    for (char c : data)
        if (!isAlnum(c) && c != '+' && c != '/' && c != '=')
            return false;
    return true;
}

std::string safeFileNamePart(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool refused =
            u < 0x20 || u == 0x7f || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
        out += refused ? '_' : c;
    }
    // Trimmed both before and after dropping trailing dots, since removing dots can leave blanks
    // at the end. Example: "a/b." gives "a_b".
    out = trimmed(out);
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    return trimmed(out);
}

bool isHexColour(std::string_view text) {
    // Only the lengths of "#abc" and "#a1b2c3" pass, and every character after the # must be a hex
    // digit.
    if ((text.size() != 4 && text.size() != 7) || text[0] != '#')
        return false;
    for (char c : text.substr(1))
        if (!isHexDigit(c))
            return false;
    return true;
}

} // namespace sorvint
