/*
 * Month names, month statuses and the paid-per-month index that the transport fee code reads from.
 * Every month is turned into one number, year × 12 + month, so comparisons and map keys work
 * across year ends. readAssignments and TransportPaid turn stored records into plain values:
 * assignments keep a pointer back to their record, and payments are summed per student and month
 * so that paid, remaining and fullyPaid are each one look-up. wholeNumber is the shared check for
 * month and year values read from records or requests.
 */
#include "transport_months.h"

#include "../common/format.h"
#include "../common/record_id.h"
#include "../store/field_rows.h"

#include <algorithm>
#include <cmath>

namespace sorvint {

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

} // namespace

std::string fullMonthName(int month) {
    // An index outside 0..11 gives an empty text rather than reading past the table.
    return month >= 0 && month < 12 ? kMonthNames[month] : "";
}

std::string shortMonthName(int month) {
    return month >= 0 && month < 12 ? monthAbbreviation(month + 1) : "";
}

std::string monthYearText(int month, int year) {
    return fullMonthName(month) + " " + std::to_string(year);
}

MonthStatus getMonthStatus(int month, int year, int joinMonth, int joinYear, const CalendarDay& today) {
    // month is not range-checked here, so month 12 of 2025 lands on the same index as January
    // 2026.
    const int m = monthIndex(month, year);
    if (m < monthIndex(joinMonth, joinYear))
        return MonthStatus::NotStarted;
    const int now = todayMonthIndex(today);
    if (m > now)
        return MonthStatus::Upcoming;
    // Any month from joining up to the month before today's counts as overdue.
    return m == now ? MonthStatus::Due : MonthStatus::Overdue;
}

bool isCollectableMonth(int month, int year, int joinMonth, int joinYear, const CalendarDay& today) {
    // Computed in long long, and month is checked to be 0..11, unlike getMonthStatus. With today
    // in August 2025 the last collectable month is August 2026.
    const long long m = static_cast<long long>(year) * 12 + month;
    return month >= 0 && month <= 11 && m >= static_cast<long long>(joinYear) * 12 + joinMonth &&
           m <= todayMonthIndex(today) + kMonthsPaidAhead;
}

const char* monthStatusName(MonthStatus status) {
    // Overdue falls through to the final return, which also covers any value outside the enum.
    switch (status) {
    case MonthStatus::NotStarted:
        return "not-started";
    case MonthStatus::Upcoming:
        return "upcoming";
    case MonthStatus::Due:
        return "due";
    case MonthStatus::Overdue:
        break;
    }
    return "overdue";
}

// Any whole value is accepted, not only 0..11: integers are clamped to ±1,000,000, and a float
// must be finite, have no fraction and lie within that bound. So 3.0 gives 3, while 3.5, NaN or a
// text give nothing.
std::optional<int> wholeNumber(const Json& value) {
    if (value.is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), -1000000, 1000000));
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 1e6)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

std::vector<TransportAssignment> readAssignments(const Json& records) {
    std::vector<TransportAssignment> out;
    out.reserve(records.size());
    for (const auto& r : records) {
        const auto sid = recordIdOf(r.value("studentId", Json()));
        if (!sid)
            continue;
        TransportAssignment a;
        // a.record points into records, so records must outlive the returned vector.
        a.id = r.value("id", Json(0)).get<std::int64_t>();
        a.studentId = *sid;
        a.routeId = r.value("routeId", Json());
        a.fee = amountOf(r.value("fee", Json()));
        // A missing or non-whole joining month or year falls back to 0.
        a.joinMonth = wholeNumber(r.value("joinMonth", Json())).value_or(0);
        a.joinYear = wholeNumber(r.value("joinYear", Json())).value_or(0);
        a.record = &r;
        out.push_back(a);
    }
    return out;
}

TransportPaid::TransportPaid(const Json& payments) {
    for (const auto& p : payments)
        add(recordIdOf(p.value("studentId", Json())), wholeNumber(p.value("month", Json())),
            wholeNumber(p.value("year", Json())),
            p.contains("amount") && p["amount"].is_number() ? p["amount"].get<double>() : 0,
            p.value("date", Json()));
}

TransportPaid TransportPaid::readAll(RecordStore& store) {
    TransportPaid out;
    auto whole = [](const FieldValue& v) -> std::optional<double> {
        // Only numeric fields with no fraction count as whole; a text such as "5" is rejected.
        if (v.kind != FieldValue::Kind::Number || v.number != std::floor(v.number))
            return std::nullopt;
        return v.number;
    };
    forEachFieldRow(store, "transportPayments", {"studentId", "month", "year", "amount", "date"},
                    [&](std::int64_t, const std::vector<FieldValue>& f) {
                        const auto sid = whole(f[0]);
                        const auto month = whole(f[1]);
                        const auto year = whole(f[2]);
                        // Student ids must lie in 1 to 2^53 − 1, the range a double holds exactly;
                        // a month or year beyond ±1,000,000 is dropped, so the payment counts only
                        // in the total.
                        out.add(sid && *sid >= 1 && *sid <= 9007199254740991.0
                                    ? std::optional<std::int64_t>(static_cast<std::int64_t>(*sid))
                                    : std::nullopt,
                                month && std::fabs(*month) <= 1e6
                                    ? std::optional<int>(static_cast<int>(*month))
                                    : std::nullopt,
                                year && std::fabs(*year) <= 1e6 ? std::optional<int>(static_cast<int>(*year))
                                                                : std::nullopt,
                                f[3].kind == FieldValue::Kind::Number ? f[3].number : 0, f[4].text,
                                f[4].kind == FieldValue::Kind::Text);
                    });
    return out;
}

void TransportPaid::add(std::optional<std::int64_t> studentId, std::optional<int> month,
                        std::optional<int> year, double amount, const Json& date) {
    add(studentId, month, year, amount, date.is_string() ? date.get_ref<const std::string&>() : "",
        date.is_string());
}

void TransportPaid::add(std::optional<std::int64_t> studentId, std::optional<int> month,
                        std::optional<int> year, double amount, std::string_view date, bool dated) {
    // Added before the checks, so the total also counts payments that cannot be placed under a
    // student and month.
    total_ += amount;
    if (!studentId || !month || !year)
        return;
    Month& m = byStudent_[*studentId][monthIndex(*month, *year)];
    m.paid += amount;
    // Each later payment of the same month overwrites the date and flag, so an undated later
    // payment clears dated and lastDate then returns null.
    m.lastDate.assign(date);
    m.dated = dated;
}

const TransportPaid::Month* TransportPaid::find(std::int64_t studentId, int month, int year) const {
    auto s = byStudent_.find(studentId);
    if (s == byStudent_.end())
        return nullptr;
    auto m = s->second.find(monthIndex(month, year));
    return m == s->second.end() ? nullptr : &m->second;
}

double TransportPaid::paid(std::int64_t studentId, int month, int year) const {
    const Month* m = find(studentId, month, year);
    return m ? m->paid : 0;
}

Json TransportPaid::lastDate(std::int64_t studentId, int month, int year) const {
    const Month* m = find(studentId, month, year);
    return m && m->dated ? Json(m->lastDate) : Json();
}

double TransportPaid::remaining(std::int64_t studentId, int month, int year, double fee) const {
    // Clamped at zero: a fee of 500 with 600 paid leaves 0, not −100.
    return std::max(0.0, fee - paid(studentId, month, year));
}

bool TransportPaid::fullyPaid(std::int64_t studentId, int month, int year, double fee) const {
    const double p = paid(studentId, month, year);
    // With no positive fee, any positive payment counts as paid; fee 500 with 300 paid is not
    // fully paid.
    return fee > 0 ? p >= fee : p > 0;
}

} // namespace sorvint
