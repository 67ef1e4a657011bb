#include "field_text.h"

namespace sorvint {

std::string fieldTextOf(const Json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end())
        return "";
    if (it->is_string())
        return it->get<std::string>();
    return it->is_number() ? it->dump() : "";
}

} // namespace sorvint
