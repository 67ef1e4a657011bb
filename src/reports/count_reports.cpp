/*
 * Builds two per-class count reports as JSON from the listed students: class strength by gender,
 * and caste category counts. Both seed a map keyed by class id with every class from
 * classesByName, so a class with no students still gets a zero row. They then walk the students
 * once and emit rows in the classes' name order, followed by a school total.
 */
#include "count_reports.h"

#include "report_basics.h"

#include <array>
#include <map>

namespace sorvint {

namespace {

// The text of a field, or nothing when it is missing or not text.
const std::string* textField(const Json& record, const char* field) {
    auto it = record.find(field);
    // Returns a pointer into the record, valid only while the record lives; a number or null in
    // the field counts as missing.
    return it != record.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

struct Strength {
    long long boys = 0, girls = 0, other = 0;
    long long total() const { return boys + girls + other; }
};

constexpr std::array<const char*, 5> kCategories{"General", "OBC", "SC", "ST", "EWS"};
// Index 5, one past the named categories, is the column for a missing or unlisted category, so
// each count array has six slots.
constexpr std::size_t kNotSet = kCategories.size();
using CasteCounts = std::array<long long, kCategories.size() + 1>;

std::size_t casteColumn(const Json& student) {
    // The comparison is exact and case-sensitive, so "obc" lands in Not Set.
    if (const std::string* c = textField(student, "casteCategory"))
        for (std::size_t i = 0; i < kCategories.size(); ++i)
            if (*c == kCategories[i])
                return i;
    return kNotSet;
}

Json casteRow(const std::string& className, const CasteCounts& counts) {
    long long total = 0;
    for (auto n : counts)
        total += n;
    return {{"className", className}, {"counts", counts}, {"total", total}};
}

} // namespace

Json classStrengthReport(RecordStore& store) {
    const auto classes = classesByName(store);
    std::map<Json, Strength> byClass;
    // operator[] default-inserts a zeroed Strength for each class.
    for (const auto& c : classes)
        byClass[c.id];
    for (const auto& s : *store.listedStudents()) {
        auto it = byClass.find(classIdOf(s));
        // Students whose class is not in the class list are skipped, so they count in neither the
        // rows nor the school total.
        if (it == byClass.end())
            continue;
        const std::string* gender = textField(s, "gender");
        if (gender && *gender == "Male")
            ++it->second.boys;
        else if (gender && *gender == "Female")
            ++it->second.girls;
        else
            ++it->second.other;
    }
    // The school total is summed from the map, which holds only known classes.
    Strength school;
    for (const auto& [id, n] : byClass) {
        school.boys += n.boys;
        school.girls += n.girls;
        school.other += n.other;
    }
    Json rows = Json::array();
    for (const auto& c : classes) {
        const Strength& n = byClass[c.id];
        rows.push_back(
            {{"className", c.name},
             {"boys", n.boys},
             {"girls", n.girls},
             {"other", n.other},
             {"total", n.total()},
             {"bar", roundedPercent(static_cast<double>(n.total()), static_cast<double>(school.total()))}});
    }
    return {{"rows", std::move(rows)},
            {"total", {{"boys", school.boys}, {"girls", school.girls}, {"total", school.total()}}}};
}

Json casteCategoryReport(RecordStore& store, const Json& classFilter) {
    const auto classes = classesByName(store);
    std::map<Json, CasteCounts> byClass;
    for (const auto& c : classes)
        byClass[c.id] = {};
    CasteCounts school{};
    for (const auto& s : *store.listedStudents()) {
        if (!inClassFilter(s, classFilter))
            continue;
        const std::size_t col = casteColumn(s);
        // The school total counts every filtered student, including one whose class is gone,
        // before the per-class lookup.
        ++school[col];
        if (auto it = byClass.find(classIdOf(s)); it != byClass.end())
            ++it->second[col];
    }
    Json rows = Json::array();
    for (const auto& c : classes)
        rows.push_back(casteRow(c.name, byClass[c.id]));
    Json categories = Json::array();
    for (auto name : kCategories)
        categories.push_back(name);
    // The sixth heading matches the kNotSet column.
    categories.push_back("Not Set");
    return {{"categories", std::move(categories)},
            {"rows", std::move(rows)},
            {"total", casteRow("TOTAL", school)}};
}

} // namespace sorvint
