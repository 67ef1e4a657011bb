/*
 * Orders class and subject lists and counts subjects per class, all on JSON arrays of records.
 * Names are read leniently: a missing or non-text name counts as an empty text. A subject without
 * a usable classId sorts under an empty class name and is left out of the counts. Both sorts are
 * stable, so records that compare equal keep the order they arrived in.
 */
#include "academic_order.h"

#include "../common/text_order.h"
#include "../store/record_store.h"
#include "academic_records.h"

#include <algorithm>
#include <map>
#include <string>

namespace sorvint {

namespace {

std::string nameOf(const Json& record) {
    auto it = record.find("name");
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> classIdOf(const Json& record) {
    auto it = record.find("classId");
    return it == record.end() ? std::nullopt : recordIdOf(*it);
}

} // namespace

void sortClasses(Json& classes) {
    std::stable_sort(classes.begin(), classes.end(),
                     [](const Json& a, const Json& b) { return textBefore(nameOf(a), nameOf(b)); });
}

void sortSubjects(Json& subjects, const Json& classes) {
    // Built once before sorting, so each comparison is a map lookup rather than a scan of the
    // classes; a later class with the same id overwrites an earlier one.
    std::map<std::int64_t, std::string> classNames;
    for (const auto& c : classes)
        if (auto id = recordIdOf(c.value("id", Json())))
            classNames[*id] = nameOf(c);
    auto classNameOf = [&](const Json& subject) {
        auto id = classIdOf(subject);
        auto it = id ? classNames.find(*id) : classNames.end();
        return it == classNames.end() ? std::string() : it->second;
    };
    auto optional = [](const Json& s) { return s.value("type", Json()) == "Optional"; };
    std::stable_sort(subjects.begin(), subjects.end(), [&](const Json& a, const Json& b) {
        if (int c = compareText(classNameOf(a), classNameOf(b)))
            return c < 0;
        // When exactly one of the two is Optional, a goes first only if it is the other one, so
        // Main and any other type come before Optional.
        if (optional(a) != optional(b))
            return !optional(a);
        return textBefore(nameOf(a), nameOf(b));
    });
}

Json subjectCountsByClass(const Json& subjects) {
    std::map<std::int64_t, int> counts;
    for (const auto& s : subjects)
        if (auto id = classIdOf(s))
            ++counts[*id];
    // JSON object keys must be texts, so each numeric class id is written as its decimal text,
    // e.g. class 7 with three subjects gives "7": 3.
    Json out = Json::object();
    for (const auto& [id, n] : counts)
        out[std::to_string(id)] = n;
    return out;
}

} // namespace sorvint
