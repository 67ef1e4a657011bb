#pragma once

#include "decimal_text.h"

#include <array>

namespace sorvint {

// One band of the grade table: from this whole percentage up, this grade (and its grade point,
// which no sheet shows). Marksheets and the marks summary grade by the same table.
struct GradeBand {
    int lowerBound;
    const char* grade;
    int point;
};
extern const std::array<GradeBand, 8> kGradeTable; // from the top: A1 (91) .. F (0)

// The first band, from the top, whose lower bound the percentage reaches; F below every bound.
const GradeBand& getGrade(const Decimal& pct);

// Whether the percentage reaches a whole number from 0 to 100.
bool reachesPercent(const Decimal& pct, int bound);

} // namespace sorvint
