#include "entry_figures.h"

#include "../common/decimal_arith.h"

namespace sorvint {

std::string classAverageText(const std::vector<std::string>& typed) {
    Decimal sum;
    long long count = 0;
    for (const auto& text : typed)
        if (auto d = decimalOfText(text)) {
            sum = addDecimal(sum, *d);
            ++count;
        }
    if (count == 0)
        return "—";
    // The mean's size rounded halves up, then its sign: halves go away from zero.
    Decimal size = sum;
    size.negative = false;
    Decimal mean = percentOf(size, decimalOfInt(100 * count), 1);
    mean.negative = sum.negative && !mean.isZero();
    return fixedText(mean, 1);
}

} // namespace sorvint
