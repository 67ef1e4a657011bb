/*
 * Builds two fee reports from the stored fee structures, payments and listed students.
 * annualFeeByClass maps each class id to one annual fee. feeDueReport compares that fee with each
 * student's payment total to list balances. feeCollectionSummary multiplies it by class size to
 * set targets, against payments grouped by the class each payment names. Amounts leave as rupee
 * text from formatRupee, and percentages as whole numbers.
 */
#include "fee_reports.h"

#include "../common/document_text.h"
#include "../common/field_text.h"
#include "../common/format.h"
#include "../common/roll_order.h"
#include "../store/accessors.h"
#include "../store/class_names.h"
#include "report_basics.h"

#include <algorithm>
#include <map>
#include <vector>

namespace sorvint {

namespace {

// The annual fee of each class's last fee structure in key order (the one saved last).
std::map<Json, double> annualFeeByClass(RecordStore& store) {
    std::map<Json, double> out;
    for (const auto& f : store.getAllFields("fees", {"classId", "annualFee"})) {
        const Json& classId = classIdOf(f);
        // Fee records with no class are ignored.
        if (classId.is_null())
            continue;
        auto fee = f.find("annualFee");
        // Later records overwrite earlier ones for the same class, so the last in store order
        // wins; a missing annualFee counts as 0.
        out[classId] = fee == f.end() ? 0 : amountOf(*fee);
    }
    return out;
}

std::string phoneOf(const Json& s) {
    // Falls back to the father's phone when the student's own is empty, and then to a dash.
    std::string phone = fieldText(s, "phone");
    if (phone.empty())
        phone = fieldText(s, "fatherPhone");
    return orDash(std::move(phone));
}

struct Collection {
    long long students = 0;
    double target = 0;
    double collected = 0;
};

Json collectionRow(const std::string& className, const Collection& c) {
    // Pending goes negative when more was collected than targeted, and pendingAbove0 tells the
    // page whether any is due. For example, target 10000 and collected 12000 give pending -2000
    // and false.
    const double pending = c.target - c.collected;
    return {{"className", className},
            {"students", c.students},
            {"target", formatRupee(c.target)},
            {"collected", formatRupee(c.collected)},
            {"pending", formatRupee(pending)},
            {"pendingAbove0", pending > 0},
            {"pct", roundedPercent(c.collected, c.target)}};
}

} // namespace

Json feeDueReport(RecordStore& store, const Json& classFilter) {
    const auto all = store.listedStudents();
    const ClassNames classes(store);
    const auto fees = annualFeeByClass(store);
    const auto totals = paymentTotalsByStudent(store);

    struct Due {
        const Json* student;
        double annual, paid;
    };
    std::vector<const Json*> students;
    for (const auto& s : *all)
        if (inClassFilter(s, classFilter))
            students.push_back(&s);
    // Register order is set first, so the later stable sort by balance keeps it among equal
    // balances.
    sortForRegister(students, classes.byId());
    std::vector<Due> dues;
    for (const Json* s : students) {
        auto fee = fees.find(classIdOf(*s));
        // Students of a class with no fee structure are left out entirely.
        if (fee == fees.end())
            continue;
        auto id = s->find("id");
        // A student without an id counts as having paid nothing.
        const double paid = id == s->end() ? 0 : totals->paidBy(*id);
        // Only a strictly positive balance is listed; a fully paid or overpaid student is left
        // out.
        if (fee->second > paid)
            dues.push_back({s, fee->second, paid});
    }
    std::stable_sort(dues.begin(), dues.end(),
                     [](const Due& a, const Due& b) { return a.annual - a.paid > b.annual - b.paid; });

    double outstanding = 0;
    Json rows = Json::array();
    for (const auto& d : dues) {
        const Json& s = *d.student;
        // For example, annual 12000 and paid 4500 add 7500 to the outstanding total.
        outstanding += d.annual - d.paid;
        rows.push_back({{"name", fieldText(s, "name")},
                        {"rollNo", orDash(rollNoOf(s))},
                        {"className", classes.of(classIdOf(s))},
                        {"annualFee", formatRupee(d.annual)},
                        {"paid", formatRupee(d.paid)},
                        {"pending", formatRupee(d.annual - d.paid)},
                        {"phone", phoneOf(s)}});
    }
    const auto count = rows.size();
    return {{"totalOutstanding", formatRupee(outstanding)}, {"count", count}, {"rows", std::move(rows)}};
}

Json feeCollectionSummary(RecordStore& store) {
    const auto classes = classesByName(store);
    const auto fees = annualFeeByClass(store);
    std::map<Json, Collection> byClass;
    for (const auto& c : classes)
        byClass[c.id];
    // Only students of a listed class are counted toward targets.
    for (const auto& s : *store.listedStudents())
        if (auto it = byClass.find(classIdOf(s)); it != byClass.end())
            ++it->second.students;
    // Payments count for the class id stored on the payment, not for the student's current class.
    for (const auto& p : store.getAllFields("feePayments", {"classId", "amount"}))
        if (auto it = byClass.find(classIdOf(p)); it != byClass.end())
            if (auto amount = p.find("amount"); amount != p.end())
                it->second.collected += amountOf(*amount);

    Collection school;
    Json rows = Json::array();
    for (const auto& c : classes) {
        Collection& n = byClass[c.id];
        // A class without a fee structure keeps a target of 0.
        if (auto fee = fees.find(c.id); fee != fees.end())
            n.target = static_cast<double>(n.students) * fee->second;
        school.students += n.students;
        // The school target is the sum of the per-class targets, not all students times one fee.
        school.target += n.target;
        school.collected += n.collected;
        rows.push_back(collectionRow(c.name, n));
    }
    return {{"rows", std::move(rows)}, {"total", collectionRow("TOTAL", school)}};
}

} // namespace sorvint
