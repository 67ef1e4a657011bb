#pragma once

#include "field_text.h"

#include <string>
#include <string_view>

namespace sorvint {

// How record values become the text of a printed document.

// Capitals for the Latin letters (a-z and the accented ones of Western European names); other
// scripts have no capitals and stay as they are.
std::string upperCased(std::string_view text);

// A value as a document or table shows it: the text itself, or "—" when it is empty.
std::string orDash(std::string text);

// Every run of blanks (no-break spaces included) as one underscore, for a download name.
std::string blanksAsUnderscores(std::string_view text);

// Whether an address may be put in a document as an image: an image data URL, or the program's
// own photo address ("photo/<id>", optionally "?v=<tag>"). Anything else would reach outside.
bool isDocumentImage(std::string_view address);

// Whether an address is an image carried inside the document: "data:image/<type>;base64," and base64
// text only. Such a value cannot close a quote or a url() of a style, where escaping alone would
// not be enough.
bool isImageDataUrl(std::string_view address);

// A text as part of a download name: the characters a file name cannot hold (\ / : * ? " < > | and
// control characters) as "_", without blanks at either end or dots at its end.
std::string safeFileNamePart(std::string_view text);

// Whether a text is a colour written "#rgb" or "#rrggbb", safe inside a style.
bool isHexColour(std::string_view text);

} // namespace sorvint
