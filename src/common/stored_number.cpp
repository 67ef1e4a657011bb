/*
 * Reads a record's field as a decimal or tests whether it is present. A record that is not an
 * object counts as one that lacks the field.
 */
#include "stored_number.h"

#include <string>

namespace sorvint {

Decimal storedNumber(const Json& record, std::string_view field) {
    if (!record.is_object())
        return Decimal{};
    auto it = record.find(std::string(field));
    if (it == record.end())
        return Decimal{};
    auto d = decimalOf(*it);
    return d ? *d : Decimal{};
}

bool holdsValue(const Json& record, std::string_view field) {
    if (!record.is_object())
        return false;
    auto it = record.find(std::string(field));
    return it != record.end() && !it->is_null();
}

} // namespace sorvint
