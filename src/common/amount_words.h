#pragma once

#include <cstdint>
#include <string>

namespace sorvint {

// An amount of rupees in words as a receipt prints it, in the Indian system of thousands, lakhs
// and crores: 9000 is "Rupees Nine Thousand Only", 125000 "Rupees One Lakh Twenty-Five Thousand
// Only". Tens and units are joined by a hyphen (Twenty-Five), and no "and" is written. Paise, when
// the amount has any (rounded to the nearest paisa), follow as "and Fifty Paise"; a negative amount
// begins with "Minus".
std::string rupeesInWords(double amount);

// A whole number in words in the same system: "One Crore Five Lakh", "Zero".
std::string numberInWords(std::int64_t number);

} // namespace sorvint
