#pragma once

#include <string_view>

namespace sorvint {

// The order in which names are listed to the user: character by character (so "Class 10" comes
// before "Class 2"), letters compared without regard to case first, then lower case before upper
// case; spaces and punctuation before digits, digits before letters, other scripts after Latin.
// Negative, zero or positive, like a three-way comparison.
int compareText(std::string_view a, std::string_view b);

inline bool textBefore(std::string_view a, std::string_view b) {
    return compareText(a, b) < 0;
}

} // namespace sorvint
