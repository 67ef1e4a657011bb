#pragma once

#include "calendar.h"
#include "json.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace sorvint {

// How a student's payments cover the four instalments of a class's fee structure. Payments are not
// booked against instalments or years: their total fills the instalments in order, 1 to 4.
struct InstalmentCover {
    double amount = 0; // inst1 .. inst4 (0 when missing or not a number)
    double unpaid = 0; // the part the payments do not reach
    bool paid = false; // the total reaches the end of this instalment
};
std::array<InstalmentCover, 4> coverInstalments(const Json& feeStructure, double paid);

// What one payment fills, given the total of the student's payments collected before it: the part
// of each instalment that lies between `before` and `before + amount` on the running total, in
// order, and what lies beyond the four instalments (a structure lowered below what was paid).
struct InstalmentShare {
    int instalment = 0; // 1 .. 4
    double part = 0;    // what this payment put into it
    double amount = 0;  // the whole instalment
    bool whole() const { return part >= amount; }
};
struct PaymentCover {
    std::vector<InstalmentShare> shares; // only instalments the payment reaches
    double beyond = 0;
};
PaymentCover coverPayment(const Json& feeStructure, double before, double amount);

// Where an instalment stands on a day by the calendar alone, in the academic year `today` lies in
// (payments decide separately whether it is paid): upcoming before the 1st of its due month, due
// from the 1st to its due date (the 16th), overdue from the day after.
enum class InstalmentStatus { Upcoming, Due, Overdue };
InstalmentStatus instalmentStatus(const CalendarDay& today, int instIdx);

// Whether the instalment's window (the 1st of its due month) opens after `today` and no more than
// `days` calendar days after it.
bool windowOpensWithin(const CalendarDay& today, int instIdx, int days);

// From which day an instalment that the payments do not reach counts as owed. Every reader walks
// the same coverage and keeps its own cut-off: the dashboard counts from the due date, the fee
// page's due-now figure from the window's opening and its overdue figure from the day after the
// due date.
enum class OwedFrom { WindowOpens, DueDate, AfterDueDate };

// The unpaid parts of the instalments owed by `today` under that cut-off.
double unpaidOwed(const Json& feeStructure, double paid, const CalendarDay& today, OwedFrom from);

// The dashboard's due amount: unpaid parts from each due date on.
inline double dueOnDay(const Json& feeStructure, double paid, const CalendarDay& today) {
    return unpaidOwed(feeStructure, paid, today, OwedFrom::DueDate);
}

// The total of `amount` per student over a list of payment records, summed in one pass. Student
// links compare by type and value, as the store's indexes do: 3 and "3" are different students.
class PaymentTotals {
  public:
    explicit PaymentTotals(const Json& payments);
    double paidBy(const Json& studentId) const;
    double total() const { return total_; }

  private:
    std::unordered_map<std::int64_t, double> byId_; // ids as the store gives them
    std::map<Json, double> byOther_;                // any other link value (text, fractions)
    double total_ = 0;
};

} // namespace sorvint
