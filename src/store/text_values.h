#pragma once

#include "record_store.h"

#include <functional>
#include <string>
#include <string_view>

namespace sorvint {

// The text value of one top-level field of every record of a declared store, in key order, as
// SQLite reads it out of the stored text: for rules that look at one field of many records and must
// go on past a record that is damaged. A record that SQLite cannot read as JSON, or whose field is
// missing or not a text, is passed over. Refuses an unknown store.
void forEachTextValue(RecordStore& store, std::string_view storeName, const std::string& field,
                      const std::function<void(std::string_view text)>& fn);

} // namespace sorvint
