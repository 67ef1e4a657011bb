/*
 * Maps a decimal percentage to a grade band. getGrade walks kGradeTable from A1 down and returns
 * the first band whose whole-number lower bound the percentage reaches, using reachesPercent.
 */
#include "grade_table.h"

#include "decimal_arith.h"

namespace sorvint {

const std::array<GradeBand, 8> kGradeTable{{
    {91, "A1", 10},
    {81, "A2", 9},
    {71, "B1", 8},
    {61, "B2", 7},
    {51, "C1", 6},
    {41, "C2", 5},
    {33, "D", 4},
    {0, "F", 0},
}};

bool reachesPercent(const Decimal& pct, int bound) {
    // The bounds are few: made once.
    static const std::array<Decimal, 101> wholes = [] {
        std::array<Decimal, 101> out;
        for (int i = 0; i <= 100; ++i)
            out[static_cast<std::size_t>(i)] = decimalOfInt(i);
        return out;
    }();
    // bound must be between 0 and 100, because it indexes the 101 prebuilt values.
    return atLeast(pct, wholes[static_cast<std::size_t>(bound)]);
}

const GradeBand& getGrade(const Decimal& pct) {
    for (const auto& band : kGradeTable)
        if (reachesPercent(pct, band.lowerBound))
            return band;
    // This is reached only when the percentage is below 0, since every other value reaches the F
    // bound of 0.
    return kGradeTable.back();
}

} // namespace sorvint
