#include "text_values.h"

#include "../common/errors.h"
#include "schema.h"
#include "sql_names.h"
#include "statement.h"

namespace sorvint {

void forEachTextValue(RecordStore& store, std::string_view storeName, const std::string& field,
                      const std::function<void(std::string_view text)>& fn) {
    const StoreDef* def = findStore(storeName);
    if (!def)
        throw RefusedError("Unknown store " + std::string(storeName));
    // json_valid before anything else reads the record: the other JSON functions fail the whole
    // statement on a malformed one.
    Statement q(store.handle(), "SELECT data ->> ?1 FROM " + sqlName(def->name) +
                                    " WHERE CASE WHEN json_valid(data) THEN json_type(data, ?1) = 'text' END"
                                    " ORDER BY id");
    q.bind(1, std::string_view("$.\"" + field + "\""));
    while (q.step())
        fn(q.text(0));
}

} // namespace sorvint
