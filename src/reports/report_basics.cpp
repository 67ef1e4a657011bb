/*
 * Shared helpers the reports use: a list of classes sorted by name, matching a student against a
 * class filter on its classId, and whole-number percentages worked out with the decimal type.
 */
#include "report_basics.h"

#include "../common/decimal_arith.h"
#include "../common/field_text.h"
#include "../common/text_order.h"

#include <algorithm>

namespace sorvint {

std::vector<ReportClass> classesByName(RecordStore& store) {
    std::vector<ReportClass> out;
    for (const auto& c : store.getAllFields("classes", {"name"}))
        out.push_back({c.at("id"), fieldText(c, "name")});
    std::stable_sort(out.begin(), out.end(),
                     [](const ReportClass& a, const ReportClass& b) { return textBefore(a.name, b.name); });
    return out;
}

const Json& classIdOf(const Json& record) {
    // A static null lets a missing classId be returned by reference without making a temporary.
    static const Json none;
    auto it = record.find("classId");
    return it == record.end() ? none : *it;
}

bool inClassFilter(const Json& student, const Json& classFilter) {
    return classFilter.is_null() || classIdOf(student) == classFilter;
}

long long roundedPercent(const Decimal& part, const Decimal& whole) {
    const Decimal pct = percentOf(part, whole, 0);
    // The percent comes back with no fractional digits, so its whole-part text is the number;
    // empty text counts as 0.
    const long long n = pct.whole.empty() ? 0 : std::stoll(pct.whole);
    return pct.negative ? -n : n;
}

long long roundedPercent(double part, double whole) {
    const auto p = decimalOf(Json(part));
    const auto w = decimalOf(Json(whole));
    // The result is 0 when either double cannot be turned into a decimal.
    return p && w ? roundedPercent(*p, *w) : 0;
}

} // namespace sorvint
