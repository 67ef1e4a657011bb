#pragma once

#include "record_store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// One top-level field of a record as SQLite reads it out of the stored text, without building JSON:
// for rules that walk a few scalar fields of many thousand records.
struct FieldValue {
    enum class Kind { Missing, Number, Text, Other }; // Other: true, false, null, an object or a list
    Kind kind = Kind::Missing;
    double number = 0;
    std::string_view text; // valid during the callback only
};

// Calls fn for every record of a declared store in key order with the named fields (names from
// code). Refuses an unknown store.
void forEachFieldRow(RecordStore& store, std::string_view storeName, const std::vector<std::string>& fields,
                     const std::function<void(std::int64_t id, const std::vector<FieldValue>& values)>& fn);

} // namespace sorvint
