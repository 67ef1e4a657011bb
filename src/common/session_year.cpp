/*
 * Finds the start year of the April-to-March session a day lies in, then writes it with the
 * following year's last two digits.
 */
#include "session_year.h"

namespace sorvint {
namespace {

std::string sessionStarting(int year) {
    // Padded to two digits: 2008 gives 2008-09, and 2099 gives 2099-00.
    const int next = (year + 1) % 100;
    return std::to_string(year) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}

int startYear(const CalendarDay& today) {
    return today.month >= 4 ? today.year : today.year - 1;
}

} // namespace

std::string currentSession(const CalendarDay& today) {
    return sessionStarting(startYear(today));
}

std::string nextSession(const CalendarDay& today) {
    return sessionStarting(startYear(today) + 1);
}

} // namespace sorvint
