#pragma once

#include "json.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvint {

// How deep lists and objects may nest in anything the program reads. Records nest a few levels;
// the limit keeps every reader, writer and SQLite's own JSON functions far from the depth at which
// they would exhaust the stack.
constexpr std::size_t kMaxJsonDepth = 256;

// The deepest nesting of lists and objects in a text, strings skipped; a cheap scan without
// recursion that stops counting once it passes `limit` (the answer is then limit + 1). It does not
// check that the text is JSON.
std::size_t jsonNesting(std::string_view text, std::size_t limit = kMaxJsonDepth);

// "nested deeper than 256 levels"
std::string tooDeepMessage();

// Parses a JSON text whose nesting stays within kMaxJsonDepth. Throws Json::parse_error for text
// that is not JSON and JsonTooDeep for text nested deeper.
struct JsonTooDeep : std::runtime_error {
    JsonTooDeep();
};
Json parseJsonText(std::string_view text);

} // namespace sorvint
