/*
 * Reads every class's id and name once into two maps: one keyed by the id as stored, one by the
 * whole-number id that recordIdOf yields.
 */
#include "class_names.h"

#include "../common/field_text.h"
#include "../common/record_id.h"

namespace sorvint {

ClassNames::ClassNames(RecordStore& store) {
    for (const auto& c : store.getAllFields("classes", {"name"}))
        if (auto id = c.find("id"); id != c.end()) {
            names_.emplace(*id, fieldText(c, "name"));
            if (auto whole = recordIdOf(*id))
                byId_.emplace(*whole, fieldText(c, "name"));
        }
}

const std::string* ClassNames::find(const Json& classId) const {
    auto it = classId.is_null() ? names_.end() : names_.find(classId);
    return it == names_.end() ? nullptr : &it->second;
}

const std::string& ClassNames::of(const Json& classId) const {
    static const std::string none = "—";
    const std::string* name = find(classId);
    return name ? *name : none;
}

} // namespace sorvint
