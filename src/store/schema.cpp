/*
 * Declares the fixed list of stores, each with its non-unique secondary indexes on one top-level
 * field. It finds a store, or an index within one store, by a linear search by name that answers
 * nullptr when nothing matches. Only students sets photos.
 */
#include "schema.h"

namespace sorvint {

const std::vector<StoreDef>& storeSchema() {
    // Built once as a function-local static, so the pointers that findStore and findIndex return
    // stay valid for the whole program. This order is the one that restore clears in and
    // storeSummary reports in.
    static const std::vector<StoreDef> stores = {
        {"school", {}},
        {"students", {{"by_class", "classId"}, {"by_roll", "rollNo"}, {"by_section", "section"}}, true},
        {"classes", {}},
        {"subjects", {{"by_class", "classId"}}},
        {"marks", {{"by_student", "studentId"}, {"by_subject", "subjectId"}, {"by_class", "classId"}}},
        {"otherActivities", {{"by_class", "classId"}}},
        {"oaSubjects", {{"by_class", "classId"}}},
        {"workingDays", {{"by_class", "classId"}, {"by_student", "studentId"}}},
        {"fees", {{"by_class", "classId"}}},
        {"feePayments", {{"by_student", "studentId"}, {"by_receipt", "receiptNo"}}},
        {"transportRoutes", {}},
        {"studentTransport", {{"by_student", "studentId"}, {"by_route", "routeId"}}},
        {"transportPayments", {{"by_student", "studentId"}, {"by_month", "month"}}},
        {"receipts", {}},
        {"promotionHistory", {}},
    };
    return stores;
}

const StoreDef* findStore(std::string_view name) {
    for (const auto& s : storeSchema())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Index names repeat across stores (by_class), so the search covers the given store only.
const IndexDef* findIndex(const StoreDef& store, std::string_view indexName) {
    for (const auto& i : store.indexes)
        if (i.name == indexName)
            return &i;
    return nullptr;
}

} // namespace sorvint
