#pragma once

#include "calendar.h"
#include "json.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace sorvint {

// How a student's payments cover the four instalments of a class's fee structure. Payments are not
// booked against instalments or years: their total fills the instalments in order, 1 to 4.
struct InstalmentCover {
    double amount = 0; // inst1 .. inst4 (0 when missing or not a number)
    double unpaid = 0; // the part the payments do not reach
    bool paid = false; // the total reaches the end of this instalment
};
std::array<InstalmentCover, 4> coverInstalments(const Json& feeStructure, double paid);

// The unpaid part of the instalments whose due date has come by `today` (each counts from its due
// date on, in the academic year `today` lies in).
double dueOnDay(const Json& feeStructure, double paid, const CalendarDay& today);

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
