#pragma once

#include "json.h"

#include <string>
#include <string_view>

namespace sorvint {

// An amount as a number: numbers as they are, numeric text read as a number, anything else
// (nothing, empty text, "12abc") as 0.
double amountOf(const Json& value);

// "₹" and the amount with Indian digit grouping (₹12,34,567), up to three decimals without trailing
// zeros, the minus sign after the rupee sign.
std::string formatRupee(const Json& value);
std::string formatRupee(double amount);

// A date for the screen: "05 Apr 2025". A calendar day shows itself; an ISO moment shows its
// calendar day in the local zone, utcOffsetMinutes east of UTC (India: 330); nothing shows "—";
// a text that is not a date shows as it stands.
std::string formatDate(const Json& value, int utcOffsetMinutes);
std::string formatDate(std::string_view text, int utcOffsetMinutes);

// A moment for the screen with its time: "16/12/2026 10:33", an ISO moment in the zone
// utcOffsetMinutes east of UTC; a text that is not a moment shows as it stands.
std::string momentText(const std::string& iso, int utcOffsetMinutes);

// "Jan" .. "Dec" for 1..12.
const char* monthAbbreviation(int month);

} // namespace sorvint
