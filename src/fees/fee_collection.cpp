/*
 * Builds the fee collection table. feeStanding works out how far a class's structure is paid on a
 * day. feeRow turns that standing into one drawn row with a pill for each of the four instalments.
 * feeTable loads the listed students, the class names, each class's structure and everyone's
 * payment totals once. It then keeps the class filter, sorts for the register, applies the search
 * and "show" filters and pages the result. The summary is added up before the search and "show"
 * checks, so those filters never change it.
 */
#include "fee_collection.h"

#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/fee_coverage.h"
#include "../common/format.h"
#include "../common/roll_order.h"
#include "../common/student_search.h"
#include "../store/accessors.h"
#include "fee_records.h"

#include <algorithm>
#include <optional>

namespace sorvint {

namespace {

// One instalment badge as the page draws it: a kind that picks its style, and its text.
Json pill(const char* kind, std::string text) {
    return {{"kind", kind}, {"text", std::move(text)}};
}

} // namespace

// Overdue and due-now both come from unpaidOwed over the same cover; they differ only in the day
// an instalment starts counting, so dueNow includes everything in overdue.
FeeStanding feeStanding(const Json& fee, double paid, const CalendarDay& today) {
    FeeStanding s;
    s.annual = amountOf(fee.value("annualFee", Json()));
    s.paid = paid;
    s.overdue = unpaidOwed(fee, paid, today, OwedFrom::AfterDueDate);
    s.dueNow = unpaidOwed(fee, paid, today, OwedFrom::WindowOpens);
    const auto cover = coverInstalments(fee, paid);
    // Only instalments still Upcoming count here, so one whose window has opened is in dueNow
    // instead; the whole instalment amount is added, not an unpaid part.
    for (int i = 0; i < 4; ++i)
        if (!cover[i].paid && instalmentStatus(today, i) == InstalmentStatus::Upcoming &&
            windowOpensWithin(today, i, 30))
            s.upcoming30 += cover[i].amount;
    return s;
}

Json feeRow(const Json& student, const std::string& className, const Json* fee, double paid,
            const CalendarDay& today) {
    Json row = {{"id", student.value("id", Json())},
                {"name", fieldText(student, "name")},
                {"fatherName", fieldText(student, "fatherName")},
                {"rollNo", rollNoOf(student)},
                {"className", className},
                {"hasFee", fee != nullptr}};
    // Without a structure the row stops at hasFee false, with no pills, note, action or tint.
    if (!fee)
        return row;
    const FeeStanding s = feeStanding(*fee, paid, today);
    // The cover is computed again because each pill needs its own instalment's paid, unpaid and
    // amount figures.
    const auto cover = coverInstalments(*fee, paid);
    Json pills = Json::array();
    for (int i = 0; i < 4; ++i) {
        const auto status = instalmentStatus(today, i);
        // Checks run paid first; an overdue pill shows only the unpaid part, while due, soon and
        // later show the whole instalment.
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
    // An overdue amount wins over a due one, so the note shows at most one of them.
    if (s.overdue > 0)
        note = {{"kind", "overdue"}, {"text", "⚠ Overdue: " + formatRupee(s.overdue)}};
    else if (s.dueNow > 0)
        note = {{"kind", "due"}, {"text", "⏰ Due: " + formatRupee(s.dueNow)}};
    row["pills"] = std::move(pills);
    row["paidText"] = formatRupee(paid);
    row["annualText"] = formatRupee(s.annual);
    row["note"] = std::move(note);
    // Any student whose payments reach or pass the annual fee gets "history" instead of "collect",
    // e.g. annual 10000 with 10000 or 10500 paid.
    row["action"] = s.annual - paid <= 0 ? "history" : "collect";
    // Tint follows the same order as the note: fully paid, then overdue, then due, else empty.
    row["tint"] = s.fullyPaid() ? "paid" : s.overdue > 0 ? "overdue" : s.dueNow > 0 ? "due" : "";
    row["fullyPaid"] = s.fullyPaid();
    row["hasOverdue"] = s.overdue > 0;
    return row;
}

namespace {

// A case-sensitive substring test; an empty part is found in every text, so an empty search keeps
// every roll number.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

Json feeTable(RecordStore& store, const FeeTableQuery& q) {
    // The filter value is refused before anything is read from the store.
    if (q.show != "all" && q.show != "due" && q.show != "paid")
        throw RefusedError("show must be \"all\", \"due\" or \"paid\"");
    const auto listed = store.listedStudents();
    const ClassNames names(store);
    const FeeOfClass fees(store);
    const auto totals = paymentTotalsByStudent(store);

    std::vector<const Json*> students;
    // A null class filter keeps every listed student; otherwise the student's classId must equal
    // it as a JSON value.
    for (const auto& s : *listed)
        if (q.classId.is_null() || s.value("classId", Json()) == q.classId)
            students.push_back(&s);
    sortForRegister(students, names.byId());

    // Names compare without regard to case, as the clerk types them; a father's name finds his child.
    const StudentSearch search(q.search);
    struct Shown {
        const Json* student;
        const Json* fee;
        double paid;
    };
    std::vector<Shown> shown; // what the search and the filter leave, in order
    double totalFee = 0, collected = 0, upcoming = 0, dueNow = 0;
    long long withDue = 0, found = 0;
    for (const Json* s : students) {
        const Json* fee = fees.of(s->value("classId", Json()));
        const double paid = totals->paidBy(s->value("id", Json()));
        std::optional<FeeStanding> st;
        // Totals are added before the search and "show" checks, so the summary covers the whole
        // class filter but only students whose class has a structure.
        if (fee) {
            st = feeStanding(*fee, paid, q.today);
            totalFee += st->annual;
            collected += paid;
            upcoming += st->upcoming30;
            dueNow += st->dueNow;
            // The comparison adds 1 or 0, counting students with anything due now.
            withDue += st->dueNow > 0;
        }
        // A student stays if the name search matches or the roll number contains the search text
        // exactly as typed.
        if (!search.matchesName(*s) && !contains(rollNoOf(*s), q.search))
            continue;
        ++found;
        // A student with no structure has no standing and passes both "due" and "paid".
        if (st && ((q.show == "paid" && !st->fullyPaid()) || (q.show == "due" && !(st->overdue > 0))))
            continue;
        shown.push_back({s, fee, paid});
    }

    const long long total = static_cast<long long>(shown.size());
    // There is always at least one page, so an empty result still reports page 1 of 1; 41 shown
    // rows give (41 + 19) / 20 = 3 pages.
    const long long pages = std::max(1LL, (total + kFeePageSize - 1) / kFeePageSize);
    // An out-of-range page is pulled in: 0 becomes 1, and 9 with 3 pages becomes 3.
    const long long page = std::clamp(q.page, 1LL, pages);
    Json rows = Json::array();
    // Page 3 of 41 rows runs from index 40 to min(41, 60), so it draws one row.
    for (long long i = (page - 1) * kFeePageSize; i < std::min(total, page * kFeePageSize); ++i) {
        const Shown& k = shown[static_cast<size_t>(i)];
        rows.push_back(
            feeRow(*k.student, names.of(k.student->value("classId", Json())), k.fee, k.paid, q.today));
    }
    return {{"rows", std::move(rows)},
            {"students", students.size()},
            {"found", found},
            {"total", total},
            {"page", page},
            {"pages", pages},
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
