/*
 * Lays a student's payment total over the four instalments of a fee structure. From that it
 * derives paid and unpaid parts, per-payment shares, and owed amounts under a chosen date cut-off.
 * coverInstalments is the base: coverPayment reads the instalment amounts from it, and unpaidOwed
 * combines it with due dates from instalmentDueDate. PaymentTotals supplies the per-student totals
 * that these take as `paid`.
 */
#include "fee_coverage.h"

#include "format.h"
#include "record_id.h"

#include <algorithm>

namespace sorvint {

namespace {
const char* const kInstalments[] = {"inst1", "inst2", "inst3", "inst4"};
}

std::array<InstalmentCover, 4> coverInstalments(const Json& fee, double paid) {
    std::array<InstalmentCover, 4> out{};
    double before = 0;
    for (int i = 0; i < 4; ++i) {
        auto it = fee.is_object() ? fee.find(kInstalments[i]) : fee.end();
        const double amount = fee.is_object() && it != fee.end() ? amountOf(*it) : 0;
        const double covered = before + amount;
        out[i].amount = amount;
        out[i].paid = paid >= covered;
        // Example: four instalments of 1000 with 1500 paid leaves inst1 paid, 500 unpaid on inst2,
        // and 1000 each on inst3 and inst4.
        out[i].unpaid = std::max(0.0, std::min(amount, covered - std::max(paid, before)));
        before = covered;
    }
    return out;
}

PaymentCover coverPayment(const Json& fee, double before, double amount) {
    PaymentCover out;
    // A negative amount counts as 0, so it fills nothing.
    const double after = before + std::max(0.0, amount);
    // Called with 0 paid only to read the four amounts.
    const auto instalments = coverInstalments(fee, 0);
    double start = 0;
    for (int i = 0; i < 4; ++i) {
        const double end = start + instalments[i].amount;
        // Example: amounts of 1000, before 1500 and amount 1000 give 500 to inst2 and 500 to
        // inst3, with nothing beyond.
        const double part = std::min(end, after) - std::max(start, before);
        if (part > 0)
            out.shares.push_back({i + 1, part, instalments[i].amount});
        start = end;
    }
    out.beyond = after - std::max(start, before);
    if (out.beyond < 0)
        out.beyond = 0;
    return out;
}

InstalmentStatus instalmentStatus(const CalendarDay& today, int instIdx) {
    // The optional due date is dereferenced without a check, so instIdx must be one that
    // instalmentDueDate gives a date for.
    const CalendarDay due = *instalmentDueDate(today, instIdx);
    if (today < CalendarDay{due.year, due.month, 1})
        return InstalmentStatus::Upcoming;
    return today <= due ? InstalmentStatus::Due : InstalmentStatus::Overdue;
}

bool windowOpensWithin(const CalendarDay& today, int instIdx, int days) {
    const CalendarDay due = *instalmentDueDate(today, instIdx);
    const long long opens = daysFromCivil(due.year, due.month, 1);
    const long long from = daysFromCivil(today.year, today.month, today.day);
    // Strictly after today: a window that opens today does not count.
    return opens > from && opens <= from + days;
}

double unpaidOwed(const Json& fee, double paid, const CalendarDay& today, OwedFrom from) {
    const auto cover = coverInstalments(fee, paid);
    double owed = 0;
    for (int i = 0; i < 4; ++i) {
        if (cover[i].paid)
            continue;
        const CalendarDay due = *instalmentDueDate(today, i);
        // WindowOpens counts from the 1st of the due month, DueDate from the due date itself, and
        // AfterDueDate from the day after.
        const bool counts = from == OwedFrom::WindowOpens ? today >= CalendarDay{due.year, due.month, 1}
                            : from == OwedFrom::DueDate   ? today >= due
                                                          : today > due;
        if (counts)
            owed += cover[i].unpaid;
    }
    return owed;
}

PaymentTotals::PaymentTotals(const Json& payments) {
    for (const auto& p : payments) {
        if (!p.is_object())
            continue;
        auto amountIt = p.find("amount");
        const double amount = amountIt == p.end() ? 0 : amountOf(*amountIt);
        total_ += amount;
        auto sid = p.find("studentId");
        if (sid == p.end() || sid->is_null())
            continue;
        // Numeric links that give a record id go to byId_; text and other values keep their JSON
        // type in byOther_, so 3 and "3" stay apart. Records with no studentId still add to
        // total_.
        if (auto id = recordIdOf(*sid); id && sid->is_number())
            byId_[*id] += amount;
        else
            byOther_[*sid] += amount;
    }
}

double PaymentTotals::paidBy(const Json& studentId) const {
    if (studentId.is_null())
        return 0;
    // The same split as the constructor, so each lookup reaches the map that its payments went
    // into.
    if (auto id = recordIdOf(studentId); id && studentId.is_number()) {
        auto it = byId_.find(*id);
        return it == byId_.end() ? 0 : it->second;
    }
    auto it = byOther_.find(studentId);
    return it == byOther_.end() ? 0 : it->second;
}

} // namespace sorvint
