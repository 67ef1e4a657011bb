#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sorvint {

// Fills the compiled-in template of that name from a view of objects, lists, texts, numbers and
// booleans, read as Mustache reads them. Every {{value}} is HTML-escaped, so record text stays
// text; {{> name}} takes in the template of that name. A missing or malformed template is a fault
// of the program, not of the records: std::logic_error.
std::string renderDocument(std::string_view templateName, const nlohmann::ordered_json& view);

} // namespace sorvint
