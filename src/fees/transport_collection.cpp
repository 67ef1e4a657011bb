/*
 * Builds the transport fee screens and records transport payments. Months are handled as one index
 * from monthIndex and split back with m % 12 for the month and m / 12 for the year.
 * transportCollection combines every assignment with a cached TransportPaid summary of all
 * payments to build the chosen month's paged table and its summary. transportCollectState and
 * transportHistory read one student's assignment and payments. collectTransportFee checks the
 * requested months, then in one store transaction takes the next transport receipt number and
 * spreads the amount over those months with bookAcross. It writes one payment per month that
 * receives money, all under that one receipt number.
 */
#include "transport_collection.h"

#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "../common/student_search.h"
#include "../store/accessors.h"
#include "fee_records.h"
#include "receipt_numbers.h"
#include "transport_assignments.h"
#include "transport_months.h"

#include <algorithm>
#include <set>

namespace sorvint {

namespace {

// A month's cell of the table, by the first rule that holds.
Json monthPill(bool paid, bool partial, MonthStatus status, double paidAmount, double fee,
               const Json& lastDate) {
    // Rules in order: fully paid, then partly paid, then by status. A paid month shows its last
    // payment date when stored as a non-empty string, formatted with offset 0.
    if (paid) {
        const bool dated = lastDate.is_string() && !lastDate.get<std::string>().empty();
        return {{"kind", "paid"}, {"text", dated ? "✓ Paid · " + formatDate(lastDate, 0) : "✓ Paid"}};
    }
    // For a fee of 400 with 150 paid, the text shows 150 paid and 250 due.
    if (partial)
        return {{"kind", "partial"},
                {"text", "⏰ Partial · " + formatRupee(paidAmount) + " paid · " +
                             formatRupee(fee - paidAmount) + " due"}};
    if (status == MonthStatus::Upcoming)
        return {{"kind", "upcoming"}, {"text", "📅 Upcoming"}};
    if (status == MonthStatus::Due)
        return {{"kind", "due"}, {"text", "⏰ Due"}};
    return {{"kind", "overdue"}, {"text", "⚠️ Overdue"}};
}

// Same precedence as monthPill. An upcoming month with nothing paid gets an empty tint.
const char* tintOf(bool paid, bool partial, MonthStatus status) {
    if (paid)
        return "paid";
    if (partial)
        return "partial";
    if (status == MonthStatus::Overdue)
        return "overdue";
    return status == MonthStatus::Due ? "due" : "";
}

// The first assignment of a student, or nothing.
std::optional<Json> assignmentOf(RecordStore& store, std::int64_t studentId) {
    // Only the first assignment in index order is used; saveStudentTransport refuses a second one
    // for the same student.
    const Json list = store.getByIndex("studentTransport", "by_student", studentId);
    if (list.empty())
        return std::nullopt;
    return list.front();
}

// A month and year as a request names them, as one month number; nothing for a month outside
// 0..11 or a value that is not a whole number.
std::optional<int> monthOf(const Json& month, const Json& year) {
    const auto m = wholeNumber(month);
    const auto y = wholeNumber(year);
    // The year is not range-checked here; collectability is judged later by isCollectableMonth.
    if (!m || !y || *m < 0 || *m > 11)
        return std::nullopt;
    return monthIndex(*m, *y);
}

std::string textOr(const Json& data, const char* name, const std::string& otherwise) {
    const Json v = data.value(name, Json());
    // A value that is not a string, such as a number or null, gives the fallback.
    return v.is_string() ? v.get<std::string>() : otherwise;
}

} // namespace

Json transportCollection(RecordStore& store, const TransportTableQuery& q) {
    const auto students = store.listedStudents();
    const auto byId = studentsById(*students);
    const Json records =
        store.getAllFields("studentTransport", {"studentId", "routeId", "fee", "joinMonth", "joinYear"});
    const auto assignments = readAssignments(records);
    // The summary of all transport payments is requested from the store's cache for
    // transportPayments, with readAll as its builder.
    const auto paid = store.cached<TransportPaid>("transportPayments", "transportPaid",
                                                  [&] { return TransportPaid::readAll(store); });
    const TransportPaid& payments = *paid;
    // This is the current month as an index; overdue sums run up to this month, not the chosen
    // one.
    const int now = todayMonthIndex(q.today);

    // The summary bar: every assignment that has started by the chosen month.
    long long counted = 0, withDue = 0;
    double monthCollected = 0, overdue = 0;
    // The summary ignores the route, search and show filters, which only narrow the table.
    for (const auto& a : assignments) {
        if (getMonthStatus(q.month, q.year, a.joinMonth, a.joinYear, q.today) == MonthStatus::NotStarted)
            continue;
        ++counted;
        // Only a fully paid month adds to monthCollected, and it adds the whole fee; a partial
        // payment adds nothing here.
        if (payments.fullyPaid(a.studentId, q.month, q.year, a.fee))
            monthCollected += a.fee;
        double owed = 0;
        // For an assignment joined in January with today in March, January, February and March are
        // each checked, and each unpaid one adds its remaining amount.
        for (int m = monthIndex(a.joinMonth, a.joinYear); m <= now; ++m)
            if (!payments.fullyPaid(a.studentId, m % 12, m / 12, a.fee))
                owed += payments.remaining(a.studentId, m % 12, m / 12, a.fee);
        overdue += owed;
        // Each student counts at most once toward studentsWithDue, however many months are owed.
        withDue += owed > 0 ? 1 : 0;
    }

    const StudentSearch search(q.search);
    struct Shown {
        const TransportAssignment* a;
        const Json* student;
        MonthStatus status;
        double paid;
    };
    std::vector<Shown> shown;
    for (const auto& a : assignments) {
        // The table filters run in this order: route, listed student, name search, then started by
        // the chosen month.
        if (!q.routeId.is_null() && a.routeId != q.routeId)
            continue;
        auto s = byId.find(a.studentId);
        if (s == byId.end())
            continue;
        if (!search.matchesName(*s->second))
            continue;
        const MonthStatus status = getMonthStatus(q.month, q.year, a.joinMonth, a.joinYear, q.today);
        if (status == MonthStatus::NotStarted)
            continue;
        const double paidAmount = payments.paid(a.studentId, q.month, q.year);
        const bool paid = payments.fullyPaid(a.studentId, q.month, q.year, a.fee);
        if (q.show == "paid" && !paid)
            continue;
        // "due" drops fully paid months and every upcoming one, even an upcoming month that is
        // partly paid.
        if (q.show == "due" && (paid || status == MonthStatus::Upcoming))
            continue;
        shown.push_back({&a, s->second, status, paidAmount});
    }

    const long long total = static_cast<long long>(shown.size());
    // No rows still give one page. One row more than two full pages gives three pages.
    const long long pages = std::max(1LL, (total + kTransportPageSize - 1) / kTransportPageSize);
    // A requested page past the end shows the last page instead of an empty one.
    const long long page = std::clamp(q.page, 1LL, pages);
    RouteNames routes(store);
    ClassNames classes(store);
    Json rows = Json::array();
    // The slice is [(page-1)·size, min(total, page·size)), so the last page may be short.
    for (long long i = (page - 1) * kTransportPageSize; i < std::min(total, page * kTransportPageSize); ++i) {
        const Shown& k = shown[static_cast<size_t>(i)];
        const TransportAssignment& a = *k.a;
        const bool paid = payments.fullyPaid(a.studentId, q.month, q.year, a.fee);
        // Partial means some money was received but not the full fee.
        const bool partial = k.paid > 0 && !paid;
        Json action = {{"kind", "none"}, {"text", "—"}};
        // Paid leads to history. Due or overdue, or any partly paid month, leads to collect. An
        // upcoming month with nothing paid gets no action.
        if (paid)
            action = {{"kind", "history"}, {"text", "📋 History"}};
        else if (k.status != MonthStatus::Upcoming || partial)
            action = {{"kind", "collect"}, {"text", partial ? "💳 Pay Balance" : "💳 Collect"}};
        rows.push_back({{"assignmentId", a.id},
                        {"studentId", a.studentId},
                        {"name", fieldText(*k.student, "name")},
                        {"fatherName", fieldText(*k.student, "fatherName")},
                        {"rollNo", orDash(fieldText(*k.student, "rollNo"))},
                        {"className", classes.of(k.student->value("classId", Json()))},
                        {"routeName", routes.nameOf(a.routeId)},
                        {"feeText", formatRupee(a.fee)},
                        {"status", monthStatusName(k.status)},
                        {"pill", monthPill(paid, partial, k.status, k.paid, a.fee,
                                           payments.lastDate(a.studentId, q.month, q.year))},
                        {"tint", tintOf(paid, partial, k.status)},
                        {"action", action}});
    }
    return {{"rows", rows},
            {"total", total},
            {"page", page},
            {"pages", pages},
            {"assignments", assignments.size()},
            {"summary",
             {{"students", counted},
              {"monthCollected", monthCollected},
              {"overdue", overdue},
              {"studentsWithDue", withDue},
              {"collectedAll", payments.total()},
              {"studentsText", std::to_string(counted)},
              {"monthCollectedText", formatRupee(monthCollected)},
              {"overdueText", formatRupee(overdue)},
              {"studentsWithDueText", std::to_string(withDue)},
              {"collectedAllText", formatRupee(payments.total())}}}};
}

Json transportCollectState(RecordStore& store, std::int64_t studentId, int month, int year,
                           const CalendarDay& today) {
    const auto student = store.get("students", studentId);
    const auto assignment = assignmentOf(store, studentId);
    // Both the student and an assignment are required; either missing gives the same refusal.
    if (!student || !assignment)
        throw RefusedError("Student record not found");
    const Json studentPayments = store.getByIndex("transportPayments", "by_student", studentId);
    // The summary is built only from this student's payments, so the studentId passed to its
    // queries always matches.
    const TransportPaid payments(studentPayments);
    const Json one = Json::array({*assignment});
    const TransportAssignment a = readAssignments(one).front();

    Json unpaid = Json::array();
    // Only due or overdue months that are not fully paid are listed, from joining through the
    // current month; upcoming months are skipped.
    for (int m = monthIndex(a.joinMonth, a.joinYear); m <= todayMonthIndex(today); ++m) {
        const MonthStatus status = getMonthStatus(m % 12, m / 12, a.joinMonth, a.joinYear, today);
        if ((status != MonthStatus::Due && status != MonthStatus::Overdue) ||
            payments.fullyPaid(studentId, m % 12, m / 12, a.fee))
            continue;
        unpaid.push_back({{"month", m % 12},
                          {"year", m / 12},
                          {"text", monthYearText(m % 12, m / 12)},
                          {"status", monthStatusName(status)},
                          {"feeText", formatRupee(a.fee)}});
    }

    // The five latest payments by date; equal dates keep key order.
    std::vector<const Json*> latest;
    for (const auto& p : studentPayments)
        latest.push_back(&p);
    // Dates are compared as text in descending order, so the newest come first only as far as the
    // stored text sorts that way.
    std::stable_sort(latest.begin(), latest.end(), [](const Json* x, const Json* y) {
        return fieldText(*x, "date") > fieldText(*y, "date");
    });
    Json history = Json::array();
    for (size_t i = 0; i < latest.size() && i < 5; ++i) {
        const Json& p = *latest[i];
        // An unreadable month gives -1, which is passed on to shortMonthName.
        const int pm = wholeNumber(p.value("month", Json())).value_or(-1);
        const std::string mode = fieldText(p, "mode");
        history.push_back(
            {{"id", p.value("id", Json())},
             {"text", orDash(fieldText(p, "receiptNo")) + " · " + shortMonthName(pm) + " " +
                          fieldText(p, "year") + " · " + formatDate(p.value("date", Json()), 0) + " · " +
                          (mode.empty() ? "Cash" : mode)},
             {"amountText", formatRupee(p.value("amount", Json()))}});
    }

    const double already = payments.paid(studentId, month, year);
    // Overpayment is floored at 0, and `amount` prefills the dialog with what is left of the
    // chosen month's fee.
    const double remaining = std::max(0.0, a.fee - already);
    const std::string pickup = fieldText(*assignment, "pickup");
    return {{"studentId", studentId},
            {"name", fieldText(*student, "name")},
            {"routeName", RouteNames(store).nameOf(a.routeId)},
            {"fee", a.fee},
            {"feeText", formatRupee(a.fee)},
            {"pickup", orDash(pickup)},
            {"alreadyPaid", already},
            {"alreadyPaidText", formatRupee(already)},
            {"remaining", remaining},
            {"remainingText", formatRupee(remaining)},
            {"month", month},
            {"year", year},
            {"monthText", monthYearText(month, year)},
            {"amount", remaining},
            {"receiptNo", nextReceiptNumber(store, kTransportReceipts)},
            {"unpaid", unpaid},
            {"history", history}};
}

Json transportHistory(RecordStore& store, std::int64_t studentId) {
    const auto student = store.get("students", studentId);
    if (!student)
        throw RefusedError("Student record not found");
    // History does not need an assignment; without one, the route and fee show "—".
    const auto assignment = assignmentOf(store, studentId);
    const Json list = store.getByIndex("transportPayments", "by_student", studentId);
    std::vector<const Json*> ordered;
    for (const auto& p : list)
        ordered.push_back(&p);
    // Payments sort by their month index, newest first. An unreadable month or year counts as 0,
    // so such payments sink to the end.
    auto when = [](const Json* p) {
        return monthIndex(wholeNumber(p->value("month", Json())).value_or(0),
                          wholeNumber(p->value("year", Json())).value_or(0));
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Json* x, const Json* y) { return when(x) > when(y); });
    Json payments = Json::array();
    for (const Json* p : ordered) {
        const std::string mode = fieldText(*p, "mode");
        payments.push_back({{"id", p->value("id", Json())},
                            {"monthText", monthYearText(wholeNumber(p->value("month", Json())).value_or(-1),
                                                        wholeNumber(p->value("year", Json())).value_or(0))},
                            {"receiptNo", fieldText(*p, "receiptNo")},
                            {"date", formatDate(p->value("date", Json()), 0)},
                            {"mode", mode.empty() ? "Cash" : mode},
                            {"amountText", formatRupee(p->value("amount", Json()))}});
    }
    return {{"name", fieldText(*student, "name")},
            {"routeName", assignment ? RouteNames(store).nameOf(assignment->value("routeId", Json())) : "—"},
            {"feeText", assignment ? formatRupee(assignment->value("fee", Json())) : "—"},
            {"payments", payments}};
}

// Fills each month's remaining amount in order until the amount runs out; a negative remaining
// counts as 0. With remaining {400, 250}, 500 books {400, 100}. With 800 it books {400, 250}, and
// the 150 left over is not booked anywhere.
std::vector<std::int64_t> bookAcross(const std::vector<std::int64_t>& remaining, std::int64_t amount) {
    std::vector<std::int64_t> booked;
    for (auto r : remaining) {
        const std::int64_t take = std::clamp<std::int64_t>(amount, 0, std::max<std::int64_t>(r, 0));
        booked.push_back(take);
        amount -= take;
    }
    return booked;
}

Json collectTransportFee(RecordStore& store, const Json& data, const CalendarDay& today) {
    const auto studentId = recordIdOf(data.value("studentId", Json()));
    if (!studentId)
        throw RefusedError("Student record not found");
    const auto amount = wholeRupees(data.value("amount", Json()));
    if (!amount || *amount <= 0)
        throw RefusedError("Valid amount daalo");

    // The ticked months; none ticked: the dialog's own month. One that cannot be read is kept as
    // nothing, and refused below with the others that are not due.
    std::vector<std::optional<int>> asked;
    const Json ticked = data.value("months", Json::array());
    // A `months` value that is not an array is treated as no ticked months.
    if (ticked.is_array())
        for (const auto& t : ticked)
            asked.push_back(t.is_object() ? monthOf(t.value("month", Json()), t.value("year", Json()))
                                          : std::nullopt);
    // Either month or year alone is enough to fall back here; the missing half makes monthOf give
    // nothing, which is refused below.
    if (asked.empty()) {
        if (!data.contains("month") && !data.contains("year"))
            throw RefusedError("Choose the month to collect");
        asked.push_back(monthOf(data.value("month", Json()), data.value("year", Json())));
    }

    std::string mode = textOr(data, "mode", "");
    // Any mode other than "Online" or "Cheque", an empty one included, is stored as "Cash".
    if (mode != "Online" && mode != "Cheque")
        mode = "Cash";
    const ReceiptNote note = receiptNoteOf(data);

    return store.transaction([&] {
        const auto student = store.get("students", *studentId);
        const auto assignment = assignmentOf(store, *studentId);
        if (!student || !assignment)
            throw RefusedError("Student record not found");
        const Json one = Json::array({*assignment});
        const auto read = readAssignments(one);
        if (read.empty())
            throw RefusedError("Student record not found");
        const TransportAssignment& a = read.front();
        // Oldest first, each once.
        std::set<int> months;
        for (const auto& m : asked) {
            // Each requested month, an unreadable one included, must be collectable for this
            // assignment, or the whole collection is refused.
            if (!m || !isCollectableMonth(*m % 12, *m / 12, a.joinMonth, a.joinYear, today))
                throw RefusedError("That month is not due for " + fieldText(*student, "name"));
            months.insert(*m);
        }
        const std::string receiptNo = nextReceiptNumber(store, kTransportReceipts);
        const TransportPaid paid(store.getByIndex("transportPayments", "by_student", *studentId));
        // The fee is read again from the stored assignment. A fee that is not whole rupees reads
        // as 0, leaving nothing to book, so the collection is refused below.
        const auto fee = wholeRupees(assignment->value("fee", Json())).value_or(0);
        std::vector<std::int64_t> remaining;
        for (int m : months)
            remaining.push_back(std::max<std::int64_t>(
                0, fee - static_cast<std::int64_t>(paid.paid(*studentId, m % 12, m / 12))));
        const auto booked = bookAcross(remaining, *amount);
        Json ids = Json::array(), list = Json::array();
        std::int64_t total = 0;
        size_t i = 0;
        for (int m : months) {
            // booked lines up with months by position, because both come from iterating the same
            // set in the same order.
            const std::int64_t take = booked[i++];
            // Months that get nothing have no record, so the receipt lists only the months
            // actually paid.
            if (take <= 0)
                continue;
            Json record = {{"studentId", *studentId},
                           {"month", m % 12},
                           {"year", m / 12},
                           {"amount", take},
                           {"date", note.date},
                           {"receiptNo", receiptNo},
                           {"mode", mode},
                           {"remarks", note.remarks},
                           {"routeId", assignment->value("routeId", Json())}};
            // Every record of this collection carries the same receipt number; the ids come back
            // in month order.
            ids.push_back(store.add("transportPayments", record));
            list.push_back({{"month", m % 12},
                            {"year", m / 12},
                            {"text", monthYearText(m % 12, m / 12)},
                            {"amount", take},
                            {"amountText", formatRupee(static_cast<double>(take))}});
            total += take;
        }
        // total is 0 only when no record was added, so this refusal leaves no payment behind.
        if (total == 0)
            throw RefusedError(months.size() == 1 ? "Nothing left to collect: this month is already paid"
                                                  : "Nothing left to collect: these months are already paid");
        return Json{{"receiptNo", receiptNo},
                    {"ids", ids},
                    {"months", list},
                    {"total", total},
                    {"totalText", formatRupee(static_cast<double>(total))}};
    });
}

} // namespace sorvint
