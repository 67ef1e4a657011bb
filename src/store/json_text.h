#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvint {

// JSON text handled as text: backup files run to hundreds of megabytes, mostly photos inside long
// strings, so they are checked, walked and reformatted without building a document of the whole.

// Text that is not JSON; `offset` is where the reader stopped.
struct JsonTextError : std::runtime_error {
    JsonTextError(const std::string& what, std::size_t at) : std::runtime_error(what), offset(at) {}
    std::size_t offset;
};

// Checks one complete JSON value (RFC 8259, nested at most kMaxJsonDepth levels) starting at `pos`,
// leading whitespace allowed; returns the offset just past it. Throws JsonTextError. `depth`: how
// many containers the value stands inside (it counts towards the limit).
std::size_t scanJsonValue(std::string_view text, std::size_t pos, std::size_t depth = 0);

// Checks that the whole text is exactly one JSON value with only whitespace around it.
void checkJsonText(std::string_view text);

// "line L, column C" of an offset, both counted from 1.
std::string jsonTextPosition(std::string_view text, std::size_t offset);

std::size_t skipJsonSpace(std::string_view text, std::size_t pos);

// The members of a checked JSON object, in text order: fn(key, value) with the key decoded and the
// value as its own text. Returns false (calling nothing) when the value is not an object.
template <typename F> bool forEachJsonMember(std::string_view object, F&& fn);

// The elements of a checked JSON list, in order, each as its own text. False when not a list.
template <typename F> bool forEachJsonElement(std::string_view list, F&& fn);

// The text of a checked JSON string token, decoded.
std::string decodeJsonString(std::string_view token);

// Appends a checked JSON value without the whitespace between its tokens.
void appendCompactJson(std::string_view value, std::string& out);

// Appends a checked JSON value laid out with two-space indentation, as nlohmann's dump(2) and
// JavaScript's JSON.stringify(v, null, 2) lay it out; `indent` is the depth it stands at.
void appendIndentedJson(std::string_view value, int indent, std::string& out);

// ---- implementation of the walkers

namespace detail {
// The member or element that starts at pos (after whitespace) of a checked value: its end.
std::size_t jsonItemEnd(std::string_view text, std::size_t pos);
} // namespace detail

template <typename F> bool forEachJsonMember(std::string_view object, F&& fn) {
    std::size_t p = skipJsonSpace(object, 0);
    if (p >= object.size() || object[p] != '{')
        return false;
    p = skipJsonSpace(object, p + 1);
    if (object[p] == '}')
        return true;
    for (;;) {
        std::size_t keyEnd = detail::jsonItemEnd(object, p);
        std::string key = decodeJsonString(object.substr(p, keyEnd - p));
        p = skipJsonSpace(object, keyEnd) + 1; // the colon
        p = skipJsonSpace(object, p);
        std::size_t valueEnd = detail::jsonItemEnd(object, p);
        fn(key, object.substr(p, valueEnd - p));
        p = skipJsonSpace(object, valueEnd);
        if (object[p] == '}')
            return true;
        p = skipJsonSpace(object, p + 1); // the comma
    }
}

template <typename F> bool forEachJsonElement(std::string_view list, F&& fn) {
    std::size_t p = skipJsonSpace(list, 0);
    if (p >= list.size() || list[p] != '[')
        return false;
    p = skipJsonSpace(list, p + 1);
    if (list[p] == ']')
        return true;
    for (;;) {
        std::size_t end = detail::jsonItemEnd(list, p);
        fn(list.substr(p, end - p));
        p = skipJsonSpace(list, end);
        if (list[p] == ']')
            return true;
        p = skipJsonSpace(list, p + 1);
    }
}

} // namespace sorvint
