#pragma once

#include "calendar.h"

#include <string>

namespace sorvint {

// The academic year runs from April to March and is written as its start year, "-", and the last
// two digits of the next year: 2025-26 for any day from 1 April 2025 to 31 March 2026.

// The session that today lies in.
std::string currentSession(const CalendarDay& today);

// The session after it.
std::string nextSession(const CalendarDay& today);

} // namespace sorvint
