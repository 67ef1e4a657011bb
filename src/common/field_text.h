#pragma once

#include "json.h"

#include <string>
#include <string_view>

namespace sorvint {

// A field as text: a text as it is, a number or a yes/no written out, anything else (missing,
// null, an object, a list, or a record that is no object) empty.
std::string fieldText(const Json& record, const char* name);

// A field only when it holds text; anything else (a number too) empty.
std::string textOnlyField(const Json& record, const char* name);

// A field as its text, or as JSON text when it holds anything else; missing or null: empty.
std::string fieldAsWritten(const Json& record, const char* name);

// Text with leading and trailing white space removed: the white space a page's trim() removes
// (ASCII blanks, no-break spaces, the Unicode spaces and line separators, the byte-order mark).
std::string trimmed(std::string_view text);

// A field as trimmed text.
std::string trimmedField(const Json& record, const char* name);

} // namespace sorvint
