#pragma once

#include "json.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvint {

// What a form field may hold: text within the length a form gives it, a date that is a date.

// "{label} is too long (at most N characters)": what every form field over its limit answers.
std::string tooLongMessage(std::string_view label, std::size_t maxLength);

// RefusedError with tooLongMessage when the text holds more than maxLength characters.
void refuseTooLong(std::string_view text, std::string_view label, std::size_t maxLength);

// A date field: empty text, or a calendar date written year-month-day; RefusedError "{label} must
// be a date (YYYY-MM-DD)" for anything else. Answers the trimmed text.
std::string optionalDateField(const Json& value, std::string_view label);

} // namespace sorvint
