/*
 * Builds the dashboard's figures from the stored students, classes, fee structures and payments in
 * a single call. Payment totals are gathered once and used for both the per-student due amount and
 * the collected figure. Fee structures and class names are put in maps keyed by class id, so each
 * student needs one lookup for each. Students are then sorted newest first for the recent list and
 * counted per class id for the strength bars, whose percentages are relative to the largest count.
 * The helpers read record fields without throwing when a field is absent.
 */
#include "dashboard.h"

#include "../common/fee_coverage.h"
#include "../common/format.h"
#include "../common/text_order.h"
#include "../store/accessors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sorvint {

namespace {

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// weekday(d) indexes the seven names directly, so it must return 0 to 6 with 0 as Sunday; the day
// is not zero-padded here ("Saturday, 5 Apr 2025"), unlike formatDate's "05 Apr 2025".
std::string dateLine(const CalendarDay& d) {
    return std::string(kWeekdays[weekday(d)]) + ", " + std::to_string(d.day) + " " +
           monthAbbreviation(d.month) + " " + std::to_string(d.year);
}

// An absent field comes back as null, so later is_null checks treat missing and explicit null the
// same way.
Json field(const Json& record, const char* name) {
    auto it = record.find(name);
    return it == record.end() ? Json() : *it;
}

// A record field shown as text: text as it is, a number as written, anything else empty.
std::string textOf(const Json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number())
        return v.dump();
    return "";
}

} // namespace

Json dashboardSummary(RecordStore& store, const CalendarDay& today, int utcOffsetMinutes) {
    const auto listed = store.listedStudents();
    const Json& students = *listed;
    const Json classes = store.getAll("classes");
    const Json fees = store.getAll("fees");

    // Payments are summed per student in one pass; each student then finds its class's structure
    // (the first in key order) in a map.
    const auto paidPtr = paymentTotalsByStudent(store);
    const PaymentTotals& paid = *paidPtr;
    // emplace never overwrites, so when several fee records share a classId the first one reached
    // stays; records without a classId are skipped.
    std::map<Json, const Json*> feeOfClass;
    for (const auto& f : fees)
        if (Json classId = field(f, "classId"); !classId.is_null())
            feeOfClass.emplace(std::move(classId), &f);

    double due = 0;
    for (const auto& s : students) {
        const Json classId = field(s, "classId");
        // A student with no classId, or whose class has no fee structure, adds nothing to the due
        // total.
        auto fee = classId.is_null() ? feeOfClass.end() : feeOfClass.find(classId);
        if (fee != feeOfClass.end())
            due += dueOnDay(*fee->second, paid.paidBy(field(s, "id")), today);
    }
    const double collected = paid.total();

    std::map<Json, std::string> classNames;
    for (const auto& c : classes)
        if (Json id = field(c, "id"); !id.is_null())
            classNames.emplace(std::move(id), textOf(field(c, "name")));
    auto classNameOf = [&](const Json& classId) -> std::string {
        auto it = classId.is_null() ? classNames.end() : classNames.find(classId);
        // A missing class id or a class not among the records shows as an em dash.
        return it == classNames.end() ? "—" : it->second;
    };

    // Newest first by createdAt; a missing or unreadable moment counts as the earliest; ties keep key order.
    std::vector<std::pair<long long, const Json*>> byAge;
    for (const auto& s : students) {
        const Json created = field(s, "createdAt");
        std::optional<long long> ms;
        if (created.is_string())
            ms = parseMomentMillis(created.get<std::string>(), utcOffsetMinutes);
        byAge.emplace_back(ms ? *ms : std::numeric_limits<long long>::min(), &s);
    }
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    Json recent = Json::array();
    // At most six entries; fewer when there are fewer students.
    for (size_t i = 0; i < byAge.size() && i < 6; ++i) {
        const Json& s = *byAge[i].second;
        const std::string roll = textOf(field(s, "rollNo"));
        // A roll number that is empty, or neither text nor a number, shows as an em dash; a
        // missing createdAt is left to formatDate.
        recent.push_back({{"id", field(s, "id")},
                          {"name", textOf(field(s, "name"))},
                          {"className", classNameOf(field(s, "classId"))},
                          {"rollNo", roll.empty() ? "—" : roll},
                          {"date", formatDate(field(s, "createdAt"), utcOffsetMinutes)}});
    }

    // Students per classId; the largest count (at least 1) fills a bar, unknown classes included.
    std::map<Json, long long> counts;
    for (const auto& s : students)
        ++counts[field(s, "classId")];
    // Starting at 1 keeps the division below from being by zero when there are no students.
    long long largest = 1;
    for (const auto& [key, n] : counts)
        largest = std::max(largest, n);
    std::vector<const Json*> byName;
    for (const auto& c : classes)
        byName.push_back(&c);
    // stable_sort keeps classes whose names compare equal in the order the store returned them.
    std::stable_sort(byName.begin(), byName.end(), [](const Json* a, const Json* b) {
        return textBefore(textOf(field(*a, "name")), textOf(field(*b, "name")));
    });
    Json strength = Json::array();
    for (const Json* c : byName) {
        const Json id = field(*c, "id");
        auto it = counts.find(id);
        // A class record without an id shows 0 rather than the count of students without a class.
        // Worked example: counts 2 and 3 give largest 3, and 2 gives floor(66.67 + 0.5) = 67
        // percent.
        const long long n = it == counts.end() || id.is_null() ? 0 : it->second;
        strength.push_back({{"id", id},
                            {"name", textOf(field(*c, "name"))},
                            {"count", n},
                            {"percent", static_cast<long long>(std::floor(n * 100.0 / largest + 0.5))}});
    }

    return {{"dateLine", dateLine(today)},
            {"totalStudents", students.size()},
            {"classes", classes.size()},
            {"subjects", store.count("subjects")},
            {"feeCollected", collected},
            {"feeCollectedText", formatRupee(collected)},
            {"dueFees", due},
            {"dueFeesText", formatRupee(due)},
            {"recentStudents", recent},
            {"classStrength", strength}};
}

} // namespace sorvint
