/*
 * Sorts a JSON array of activity records in place by their "order" field, where a missing order,
 * one numberOf reads as nothing, or 0 all count as kUnorderedActivity; both sorts are stable, and
 * sortOASubjects breaks ties by name with textBefore.
 */
#include "activity_order.h"

#include "form_text.h"
#include "text_order.h"

#include <algorithm>
#include <string>

namespace sorvint {

namespace {

std::string nameOf(const Json& record) {
    auto it = record.find("name");
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// So an order of 3 comes before an unset one, and an explicit 99 ties with it.
double orderOf(const Json& activity) {
    auto it = activity.find("order");
    const auto order = it == activity.end() ? std::nullopt : numberOf(*it);
    return order && *order != 0 ? *order : kUnorderedActivity;
}

} // namespace

void sortOASubjects(Json& activities) {
    std::stable_sort(activities.begin(), activities.end(), [](const Json& a, const Json& b) {
        const double oa = orderOf(a), ob = orderOf(b);
        if (oa != ob)
            return oa < ob;
        return textBefore(nameOf(a), nameOf(b));
    });
}

void sortOASubjectsByOrder(Json& activities) {
    std::stable_sort(activities.begin(), activities.end(),
                     [](const Json& a, const Json& b) { return orderOf(a) < orderOf(b); });
}

} // namespace sorvint
