#pragma once

#include "../common/json.h"
#include "printed_document.h"

#include <string>
#include <string_view>

namespace sorvint {

// The blank admission form: one A4 sheet headed with the school's particulars, on the background
// colour the office chose ("#rgb" or "#rrggbb"; anything else is refused).

// What the template is filled from: the school header and the form's fields with their widths.
Json admissionFormView(const Json& school, std::string_view background);

// The whole document from the school profile record (null when there is none).
PrintedDocument admissionFormDocument(const Json& school, std::string_view background);

// "AdmissionForm_<school name, each run of blanks one underscore>.pdf".
std::string admissionFileName(std::string_view schoolName);

} // namespace sorvint
