/*
 * Gathers what the student register shows: a map of class names by id, a list of classes sorted by
 * name with textBefore, and every student sorted by sortForRegister using those names.
 */
#include "student_register.h"

#include "../common/roll_order.h"

#include "../common/text_order.h"

#include <algorithm>
#include <map>

namespace sorvint {

Json studentRegister(RecordStore& store) {
    std::map<std::int64_t, std::string> classNames;
    Json classes = Json::array();
    for (const auto& c : store.getAll("classes")) {
        auto name = c.find("name");
        // A class with a missing or non-text name is listed with empty text, so the sort's get_ref
        // on a string always has one.
        std::string text = name != c.end() && name->is_string() ? name->get<std::string>() : "";
        classNames[c.at("id").get<std::int64_t>()] = text;
        classes.push_back({{"id", c.at("id")}, {"name", text}});
    }
    // Classes in the order every page lists them, the same as the register's rows.
    std::stable_sort(classes.begin(), classes.end(), [](const Json& a, const Json& b) {
        return textBefore(a["name"].get_ref<const std::string&>(), b["name"].get_ref<const std::string&>());
    });
    Json students = store.getAll("students");
    sortForRegister(students, classNames);
    return {{"classes", std::move(classes)}, {"students", std::move(students)}};
}

} // namespace sorvint
