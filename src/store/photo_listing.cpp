#include "photo_listing.h"

#include "json.h"
#include "record_store.h"

#include <cstdio>
#include <cstring>

namespace sorvint {

namespace {

// Scans JSON text without building values; every function returns the position after what it read,
// or npos when the text is not what it expects.
constexpr size_t npos = std::string_view::npos;

size_t skipSpace(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
        ++i;
    return i;
}

size_t skipString(std::string_view s, size_t i) { // s[i] == '"'
    ++i;
    while (i < s.size()) {
        const void* q = std::memchr(s.data() + i, '"', s.size() - i);
        if (!q)
            return npos;
        size_t end = static_cast<size_t>(static_cast<const char*>(q) - s.data());
        size_t backslashes = 0;
        while (end - backslashes > i && s[end - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return end + 1;
        i = end + 1;
    }
    return npos;
}

size_t skipValue(std::string_view s, size_t i) {
    if (i >= s.size())
        return npos;
    if (s[i] == '"')
        return skipString(s, i);
    if (s[i] != '{' && s[i] != '[') {
        while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n' &&
               s[i] != '\r' && s[i] != '\t')
            ++i;
        return i;
    }
    int depth = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            i = skipString(s, i);
            if (i == npos)
                return npos;
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']') {
            if (--depth == 0)
                return i + 1;
        }
        ++i;
    }
    return npos;
}

// The slow, sure way for text the scanner does not follow.
std::string viaParse(std::int64_t id, std::string_view json) {
    Json rec = Json::parse(json.begin(), json.end());
    auto it = rec.find("photo");
    if (it != rec.end() && it->is_string())
        *it = photoAddress(id, it->get_ref<const std::string&>());
    return rec.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::string photoTag(std::string_view photo) {
    // Eight bytes a step: photos are tens of kilobytes and lists hold thousands of them.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ photo.size();
    size_t i = 0;
    for (; i + 8 <= photo.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, photo.data() + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < photo.size(); ++i)
        h = (h ^ static_cast<unsigned char>(photo[i])) * 0x100000001B3ull;
    h ^= h >> 32;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(h));
    return tag;
}

std::string listedStudentText(std::int64_t id, std::string_view json) {
    size_t i = skipSpace(json, 0);
    if (i >= json.size() || json[i] != '{')
        return viaParse(id, json);
    i = skipSpace(json, i + 1);
    while (i < json.size() && json[i] != '}') {
        if (json[i] != '"')
            return viaParse(id, json);
        const size_t keyStart = i;
        i = skipString(json, i);
        if (i == npos)
            return viaParse(id, json);
        const std::string_view key = json.substr(keyStart, i - keyStart);
        i = skipSpace(json, i);
        if (i >= json.size() || json[i] != ':')
            return viaParse(id, json);
        i = skipSpace(json, i + 1);
        const size_t valueStart = i;
        i = skipValue(json, i);
        if (i == npos)
            return viaParse(id, json);
        if (key == "\"photo\"" && json[valueStart] == '"') {
            const std::string_view raw = json.substr(valueStart + 1, i - valueStart - 2);
            if (raw.find('\\') != std::string_view::npos)
                return viaParse(id, json); // escapes: let the parser read the real text
            std::string out;
            out.reserve(json.size() - raw.size() + 40);
            out.append(json.substr(0, valueStart + 1));
            out.append(photoAddress(id, raw));
            out.append(json.substr(i - 1));
            return out;
        }
        i = skipSpace(json, i);
        if (i < json.size() && json[i] == ',')
            i = skipSpace(json, i + 1);
    }
    return std::string(json);
}

} // namespace sorvint
