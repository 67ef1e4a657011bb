#pragma once

#include "../common/calendar.h"
#include "../common/json.h"
#include "../store/record_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvint {

// Transport fees run by calendar month. Months in the records are 0 (January) to 11.

// "January" .. "December" and "Jan" .. "Dec" for 0..11; empty for anything else.
std::string fullMonthName(int month);
std::string shortMonthName(int month);
// "January 2026".
std::string monthYearText(int month, int year);

// A month as one number, so that months compare across December: year × 12 + month.
inline int monthIndex(int month, int year) {
    return year * 12 + month;
}
inline int todayMonthIndex(const CalendarDay& today) {
    return monthIndex(today.month - 1, today.year);
}

// Before joining: not-started; after this calendar month: upcoming; this month: due (until the 1st
// of the next); any earlier month from joining on: overdue.
enum class MonthStatus { NotStarted, Upcoming, Due, Overdue };
MonthStatus getMonthStatus(int month, int year, int joinMonth, int joinYear, const CalendarDay& today);
const char* monthStatusName(MonthStatus status); // "not-started", "upcoming", "due", "overdue"

// How far ahead a month may be paid: up to twelve months after today's month (paid in August 2025,
// as late as August 2026).
inline constexpr int kMonthsPaidAhead = 12;
// Whether a month may be collected for an assignment: from its joining month up to kMonthsPaidAhead
// months after today's month, both included.
bool isCollectableMonth(int month, int year, int joinMonth, int joinYear, const CalendarDay& today);

// An assignment as the rules read it.
struct TransportAssignment {
    std::int64_t id = 0;
    std::int64_t studentId = 0;
    Json routeId;
    double fee = 0;
    int joinMonth = 0;
    int joinYear = 0;
    const Json* record = nullptr;
};
// Every assignment in store order; one without a whole-number student is left out.
std::vector<TransportAssignment> readAssignments(const Json& records);

// The transport payments indexed by student and month, so that a month's paid sum is one look-up.
class TransportPaid {
  public:
    explicit TransportPaid(const Json& payments); // records with studentId, month, year, amount, date
    // Every transport payment of the store, read field by field without building the records.
    static TransportPaid readAll(RecordStore& store);
    double paid(std::int64_t studentId, int month, int year) const;
    // The date of the last stored payment of that month (key order), or null.
    Json lastDate(std::int64_t studentId, int month, int year) const;
    double remaining(std::int64_t studentId, int month, int year, double fee) const;
    bool fullyPaid(std::int64_t studentId, int month, int year, double fee) const;
    double total() const { return total_; }

  private:
    struct Month {
        double paid = 0;
        std::string lastDate; // as stored; a date that is not a text is left empty
        bool dated = false;
    };
    TransportPaid() = default;
    // One payment; a payment without a whole student id, month and year counts in the total only.
    void add(std::optional<std::int64_t> studentId, std::optional<int> month, std::optional<int> year,
             double amount, const Json& date);
    void add(std::optional<std::int64_t> studentId, std::optional<int> month, std::optional<int> year,
             double amount, std::string_view date, bool dated);
    const Month* find(std::int64_t studentId, int month, int year) const;
    std::unordered_map<std::int64_t, std::unordered_map<int, Month>> byStudent_;
    double total_ = 0;
};

// A whole month number 0..11 and a year from a record or a request; nothing for anything else.
std::optional<int> wholeNumber(const Json& value);

} // namespace sorvint
