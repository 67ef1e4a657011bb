#include "field_rows.h"

#include "../common/errors.h"
#include "json_text.h"
#include "sql_names.h"
#include "statement.h"

#include <charconv>
#include <cstdlib>
#include <sqlite3.h>

namespace sorvint {

namespace {

// One top-level value of a stored record, given as its own text.
void readField(std::string_view value, FieldValue& v, std::string& decoded) {
    const char c = value.empty() ? '\0' : value.front();
    if (c == '"') {
        decoded = decodeJsonString(value);
        v.kind = FieldValue::Kind::Text;
        v.text = decoded;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, v.number);
        if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
            throw StoreError("A stored record holds a number that cannot be read: " + std::string(value));
        if (ec == std::errc::result_out_of_range) // beyond a double: infinity or zero, as SQLite reads it
            v.number = std::strtod(std::string(value).c_str(), nullptr);
        v.kind = FieldValue::Kind::Number;
    } else {
        v.kind = FieldValue::Kind::Other;
    }
}

} // namespace

void forEachFieldRow(RecordStore& store, std::string_view storeName, const std::vector<std::string>& fields,
                     const std::function<void(std::int64_t id, const std::vector<FieldValue>& values)>& fn) {
    const StoreDef* def = findStore(storeName);
    if (!def)
        throw RefusedError("Unknown store " + std::string(storeName));
    // One walk over each record's text in the engine costs less than asking SQLite for each field,
    // which reads the whole text again for every field asked. A record that is not an object has
    // none of the fields, as SQLite reads it.
    Statement q(store.handle(), "SELECT id, data FROM " + sqlName(def->name) + " ORDER BY id");
    std::vector<FieldValue> values(fields.size());
    std::vector<std::string> decoded(fields.size());
    while (q.step()) {
        for (auto& v : values)
            v = FieldValue();
        try {
            forEachJsonMember(q.text(1), [&](const std::string& key, std::string_view value) {
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (fields[i] == key && values[i].kind == FieldValue::Kind::Missing) {
                        readField(value, values[i], decoded[i]);
                        return;
                    }
            });
        } catch (const std::exception&) {
            continue; // a record this program cannot read is left out, as lists leave it
        }
        fn(q.integer(0), values);
    }
}

} // namespace sorvint
