#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// An Indian telephone number as people write it: a mobile number of 10 digits, or a landline of
// its STD code and number (10 digits together), either after "+91" or "0", with single spaces or
// hyphens between the digit groups ("+91 98290 12345", "0141-2304567"); the STD code may stand in
// brackets at the start ("(0141) 2304567").
bool isPhoneNumber(std::string_view text);

// The refusal of a field that holds something else, naming the field by its label.
std::string notPhoneNumberMessage(std::string_view label);

// The digits of a number written with single spaces (and hyphens, when allowed) between groups;
// nothing when any other character appears, two separators meet, or one stands at either end.
std::optional<std::string> groupedDigits(std::string_view text, bool hyphens);

} // namespace sorvint
