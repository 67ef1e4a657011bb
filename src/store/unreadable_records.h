#pragma once

#include "record_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// A stored record that cannot be read as a record: its text is not a JSON object this program
// reads (SQLite's own reader passes more, such as a lone surrogate in a \u escape or bytes that are
// no UTF-8), written by another program or damaged. Lists leave it out and go on; every page says
// once which records were left out.
struct UnreadableRecord {
    std::string store;
    std::int64_t id = 0;
};

// "Record 3 of students cannot be read and is left out; restore a backup or remove it from the
// Backup page"
std::string unreadableRecordMessage(const UnreadableRecord& record);

// A stored record as a list carries it (a student with its photo's address), or nothing when it
// cannot be read.
std::optional<Json> listedRecord(bool photos, std::int64_t id, std::string_view text);

// Every record of every store that lists leave out, in store and key order.
std::vector<UnreadableRecord> unreadableRecords(RecordStore& store);

} // namespace sorvint
