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
    // Each record carries a photo as an image data URL (the students): lists give its address
    // instead and are cached until the store changes, and a save that still holds the record's own
    // address keeps the stored photo.
    bool photos = false;
};

constexpr int kSchemaVersion = 7;

// The fifteen stores in their declared order; the backup page lists them in this order too.
const std::vector<StoreDef>& storeSchema();

// The declared store of that name, or nullptr. Store and index names only ever reach SQL
// through this table, never from request text.
const StoreDef* findStore(std::string_view name);
const IndexDef* findIndex(const StoreDef& store, std::string_view indexName);

} // namespace sorvint
