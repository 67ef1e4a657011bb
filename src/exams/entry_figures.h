#pragma once

#include <string>
#include <vector>

namespace sorvint {

// The class average the marks grid shows while marks are typed: the mean of the typed marks that
// read as numbers (an empty text or one that is no number is left out), to one decimal with halves
// going away from zero ("7.5", "8.0"), or "—" when none reads. The page computes the same as it
// types (entry-figures.js); both are checked against tests/cases/entry_figures.json.
std::string classAverageText(const std::vector<std::string>& typed);

} // namespace sorvint
