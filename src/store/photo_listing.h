#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvint {

// A student record's JSON text as lists carry it: the top-level `photo` text, when not empty, is
// replaced by the photo's address. Works on the text in one pass, so a list of two thousand students
// never parses two thousand photos.
std::string listedStudentText(std::int64_t id, std::string_view json);

// A short tag that changes when the photo changes (the `v` of the address).
std::string photoTag(std::string_view photo);

} // namespace sorvint
