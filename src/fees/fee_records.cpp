#include "fee_records.h"

#include "../common/decimal_text.h"
#include "../common/record_id.h"

namespace sorvint {

std::optional<std::int64_t> wholeRupees(const Json& value) {
    if (!value.is_number() && !value.is_string())
        return std::nullopt;
    const auto d = decimalOf(value);
    if (!d || !d->fraction.empty() || d->whole.size() > 15)
        return std::nullopt;
    const std::int64_t n = d->whole.empty() ? 0 : std::stoll(d->whole);
    return d->negative ? -n : n;
}

ClassNames::ClassNames(RecordStore& store) {
    for (const auto& c : store.getAllFields("classes", {"name"}))
        if (auto id = c.find("id"); id != c.end()) {
            names_.emplace(*id, fieldTextOf(c, "name"));
            if (auto whole = recordIdOf(*id))
                byId_.emplace(*whole, fieldTextOf(c, "name"));
        }
}

const std::string& ClassNames::of(const Json& classId) const {
    static const std::string none = "—";
    auto it = classId.is_null() ? names_.end() : names_.find(classId);
    return it == names_.end() ? none : it->second;
}

FeeOfClass::FeeOfClass(RecordStore& store) : fees_(store.getAll("fees")) {
    for (const auto& f : fees_)
        if (auto c = f.find("classId"); c != f.end() && !c->is_null())
            byClass_.emplace(*c, &f);
}

const Json* FeeOfClass::of(const Json& classId) const {
    auto it = classId.is_null() ? byClass_.end() : byClass_.find(classId);
    return it == byClass_.end() ? nullptr : it->second;
}

std::string fieldTextOf(const Json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end())
        return "";
    if (it->is_string())
        return it->get<std::string>();
    return it->is_number() ? it->dump() : "";
}

} // namespace sorvint
