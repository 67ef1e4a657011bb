#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sorvint {

// How record values become the text of a printed document.

// A field as text: a text as it is, a number or a yes/no written out, anything else (missing,
// null, an object) empty.
std::string fieldText(const nlohmann::ordered_json& record, const char* field);

// Without blanks (spaces, tabs, line breaks) at either end.
std::string trimmed(std::string_view text);

// Capitals for the Latin letters (a-z and the accented ones of Western European names); other
// scripts have no capitals and stay as they are.
std::string upperCased(std::string_view text);

// Every run of blanks (no-break spaces included) as one underscore, for a download name.
std::string blanksAsUnderscores(std::string_view text);

// Text as a piece of a download name that any system takes: the characters a file name may not
// hold (< > : " / \ | ? * and control characters) each become "_", blanks at either end and dots at
// the end go.
std::string safeFileNamePart(std::string_view text);

// Whether an address may be put in a document as an image: an image data URL, or the program's
// own photo address ("photo/<id>", optionally "?v=<tag>"). Anything else would reach outside.
bool isDocumentImage(std::string_view address);

// Whether a text is a colour written "#rgb" or "#rrggbb", safe inside a style.
bool isHexColour(std::string_view text);

} // namespace sorvint
