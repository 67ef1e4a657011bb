#pragma once

#include "schema.h"

#include <string>
#include <string_view>

namespace sorvint {

// Names and expressions that reach SQL, made only from the declared schema, never from request text.

inline std::string sqlName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

inline std::string indexName(const StoreDef& s, const IndexDef& i) {
    return s.name + "." + i.name;
}

// The key type of an indexed field: numbers and texts are keys, and compare only with their own kind.
inline std::string keyTypeExpr(const IndexDef& i) {
    return "CASE json_type(data,'$." + i.field +
           "') WHEN 'integer' THEN 'n' WHEN 'real' THEN 'n' WHEN 'text' "
           "THEN 't' END";
}
inline std::string keyValueExpr(const IndexDef& i) {
    return "json_extract(data,'$." + i.field + "')";
}

} // namespace sorvint
