#pragma once

#include <nlohmann/json.hpp>

namespace sorvint {

// The school's particulars as the head of every printed document shows them (the partial
// "school_header"), from the school profile record, or null when there is none:
//   name        the name trimmed, "School Name" when it has none
//   nameUpper   the same in capitals, as the heading prints it
//   address     the address as written (its line breaks kept)
//   contact     the first contact number
//   hasContact  whether there is one (an empty text would still open a Mustache section)
//   logo        the logo when it is an image the document may show, else empty
//   hasLogo     whether there is one
nlohmann::ordered_json schoolHeaderView(const nlohmann::ordered_json& school);

} // namespace sorvint
