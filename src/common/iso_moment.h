#pragma once

#include <chrono>
#include <string>

namespace sorvint {

// A moment as ISO 8601 text in UTC with milliseconds ("2025-04-05T10:20:30.000Z"), as records and
// backup files carry it.
std::string isoMoment(std::chrono::system_clock::time_point t);

} // namespace sorvint
