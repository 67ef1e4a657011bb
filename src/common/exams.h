#pragma once

#include <array>

namespace sorvint {

// The five examinations of the year, always in this order: the key that names each one in marks
// records ("fa1", with its absence "fa1_ab" beside it), its label, the subject field holding its maximum,
// and the maximum a subject gets when none is given.
struct Examination {
    const char* key;      // "fa1"
    const char* label;    // "FA1"
    const char* maxField; // "mm_fa1"
    int defaultMax;       // 10
};
constexpr std::array<Examination, 5> kExaminations{{
    {"fa1", "FA1", "mm_fa1", 10},
    {"fa2", "FA2", "mm_fa2", 10},
    {"sa1", "SA1", "mm_sa1", 70},
    {"fa3", "FA3", "mm_fa3", 10},
    {"sa2", "SA2", "mm_sa2", 100},
}};

} // namespace sorvint
