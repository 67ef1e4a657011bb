#pragma once

#include "field_text.h"
#include "json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// Reading what a form sends: text as typed, numbers given as numbers or as text.

// A form value as trimmed text: text trimmed, a number as written, anything else empty.
std::string trimmedText(const Json& value);

// A number given as a number or as text ("12", " 7.5 ", "+3"); nothing when empty, not a number or
// not finite.
std::optional<double> numberOf(const Json& value);

// A record id given as a number or as its text ("3"); nothing for anything else.
std::optional<std::int64_t> recordKeyOf(const Json& value);

// Characters, not bytes: a Devanagari name counts as many as it shows.
std::size_t characterCount(std::string_view text);

// Cuts after maxLength characters, never inside one.
std::string cutToLength(std::string_view text, std::size_t maxLength);

// Trimmed, upper case (ASCII letters), cut to maxLength characters.
std::string upperCode(const Json& value, std::size_t maxLength);

} // namespace sorvint
