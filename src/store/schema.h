#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// One secondary index of a store: non-unique, on one top-level field.
struct IndexDef {
    std::string name;  // "by_class"
    std::string field; // "classId"
};

struct StoreDef {
    std::string name;
    std::vector<IndexDef> indexes;
};

constexpr int kSchemaVersion = 7;

// The fifteen stores in their declared order; the backup page lists them in this order too.
const std::vector<StoreDef>& storeSchema();

// The declared store of that name, or nullptr. Store and index names only ever reach SQL
// through this table, never from request text.
const StoreDef* findStore(std::string_view name);
const IndexDef* findIndex(const StoreDef& store, std::string_view indexName);

} // namespace sorvint
