#include "field_rows.h"

#include "../common/errors.h"
#include "sql_names.h"
#include "statement.h"

#include <sqlite3.h>

namespace sorvint {

void forEachFieldRow(RecordStore& store, std::string_view storeName, const std::vector<std::string>& fields,
                     const std::function<void(std::int64_t id, const std::vector<FieldValue>& values)>& fn) {
    const StoreDef* def = findStore(storeName);
    if (!def)
        throw RefusedError("Unknown store " + std::string(storeName));
    // json_type tells a text from a number and from everything else; ->> gives the value itself.
    std::string sql = "SELECT id";
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string p = "?" + std::to_string(i + 1);
        sql += ", json_type(data, " + p + "), data ->> " + p;
    }
    Statement q(store.handle(), sql + " FROM " + sqlName(def->name) + " ORDER BY id");
    for (size_t i = 0; i < fields.size(); ++i)
        q.bind(static_cast<int>(i + 1), std::string_view("$.\"" + fields[i] + "\""));
    std::vector<FieldValue> values(fields.size());
    while (q.step()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const int col = static_cast<int>(1 + 2 * i);
            FieldValue& v = values[i];
            v = FieldValue();
            if (q.isNull(col))
                continue;
            const std::string_view type = q.text(col);
            if (type == "integer" || type == "real") {
                v.kind = FieldValue::Kind::Number;
                v.number = q.real(col + 1);
            } else if (type == "text") {
                v.kind = FieldValue::Kind::Text;
                v.text = q.text(col + 1);
            } else {
                v.kind = FieldValue::Kind::Other;
            }
        }
        fn(q.integer(0), values);
    }
}

} // namespace sorvint
