#pragma once

#include <nlohmann/json.hpp>

namespace sorvint {
// Records keep their fields in the order their writer gave them.
using Json = nlohmann::ordered_json;
} // namespace sorvint
