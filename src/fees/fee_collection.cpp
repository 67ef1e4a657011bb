#include "fee_collection.h"

#include "../common/fee_coverage.h"
#include "../common/format.h"
#include "../common/roll_order.h"
#include "../store/accessors.h"
#include "fee_records.h"

namespace sorvint {

namespace {

Json pill(const char* kind, std::string text) {
    return {{"kind", kind}, {"text", std::move(text)}};
}

} // namespace

FeeStanding feeStanding(const Json& fee, double paid, const CalendarDay& today) {
    FeeStanding s;
    s.annual = amountOf(fee.value("annualFee", Json()));
    s.paid = paid;
    s.overdue = unpaidOwed(fee, paid, today, OwedFrom::AfterDueDate);
    s.dueNow = unpaidOwed(fee, paid, today, OwedFrom::WindowOpens);
    const auto cover = coverInstalments(fee, paid);
    for (int i = 0; i < 4; ++i)
        if (!cover[i].paid && instalmentStatus(today, i) == InstalmentStatus::Upcoming &&
            windowOpensWithin(today, i, 30))
            s.upcoming30 += cover[i].amount;
    return s;
}

Json feeRow(const Json& student, const std::string& className, const Json* fee, double paid,
            const CalendarDay& today) {
    Json row = {{"id", student.value("id", Json())},
                {"name", fieldTextOf(student, "name")},
                {"rollNo", rollNoOf(student)},
                {"className", className},
                {"hasFee", fee != nullptr}};
    if (!fee)
        return row;
    const FeeStanding s = feeStanding(*fee, paid, today);
    const auto cover = coverInstalments(*fee, paid);
    Json pills = Json::array();
    for (int i = 0; i < 4; ++i) {
        const auto status = instalmentStatus(today, i);
        if (cover[i].paid)
            pills.push_back(pill("paid", "✓ Paid"));
        else if (status == InstalmentStatus::Overdue)
            pills.push_back(pill("overdue", "⚠ Due " + formatRupee(cover[i].unpaid)));
        else if (status == InstalmentStatus::Due)
            pills.push_back(pill("due", "⏰ " + formatRupee(cover[i].amount)));
        else if (windowOpensWithin(today, i, 30))
            pills.push_back(pill("soon", "📅 " + formatRupee(cover[i].amount)));
        else
            pills.push_back(pill("later", formatRupee(cover[i].amount)));
    }
    Json note = nullptr;
    if (s.overdue > 0)
        note = {{"kind", "overdue"}, {"text", "⚠ Overdue: " + formatRupee(s.overdue)}};
    else if (s.dueNow > 0)
        note = {{"kind", "due"}, {"text", "⏰ Due: " + formatRupee(s.dueNow)}};
    row["pills"] = std::move(pills);
    row["paidText"] = formatRupee(paid);
    row["annualText"] = formatRupee(s.annual);
    row["note"] = std::move(note);
    row["action"] = s.annual - paid <= 0 ? "history" : "collect";
    row["tint"] = s.fullyPaid() ? "paid" : s.overdue > 0 ? "overdue" : s.dueNow > 0 ? "due" : "";
    row["fullyPaid"] = s.fullyPaid();
    row["hasOverdue"] = s.overdue > 0;
    return row;
}

Json feeCollection(RecordStore& store, const Json& classId, const CalendarDay& today) {
    const auto listed = store.listedStudents();
    const ClassNames names(store);
    const FeeOfClass fees(store);
    const auto totals = keptPaymentTotals(store);

    // Register order: by class name, then roll number; only the chosen class when one is named.
    Json students = Json::array();
    for (const auto& s : *listed)
        if (classId.is_null() || s.value("classId", Json()) == classId)
            students.push_back(s);
    sortForRegister(students, names.byId());

    Json rows = Json::array();
    double totalFee = 0, collected = 0, upcoming = 0, dueNow = 0;
    long long withDue = 0;
    for (const Json& s : students) {
        const Json cls = s.value("classId", Json());
        const Json* fee = fees.of(cls);
        const double paid = totals->paidBy(s.value("id", Json()));
        rows.push_back(feeRow(s, names.of(cls), fee, paid, today));
        if (!fee)
            continue;
        const FeeStanding st = feeStanding(*fee, paid, today);
        totalFee += st.annual;
        collected += paid;
        upcoming += st.upcoming30;
        dueNow += st.dueNow;
        withDue += st.dueNow > 0;
    }
    return {{"rows", std::move(rows)},
            {"summary",
             {{"totalFee", totalFee},
              {"totalFeeText", formatRupee(totalFee)},
              {"collected", collected},
              {"collectedText", formatRupee(collected)},
              {"upcoming30", upcoming},
              {"upcoming30Text", formatRupee(upcoming)},
              {"dueNow", dueNow},
              {"dueNowText", formatRupee(dueNow)},
              {"studentsWithDue", withDue}}}};
}

} // namespace sorvint
