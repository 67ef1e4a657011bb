#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// One line of a CSV file as the exports write it: every cell inside double quotes whatever it
// holds, a double quote inside a cell written twice, commas and line breaks kept as they are.
// Lines are joined by a single line feed, with none after the last: the line is appended to `csv`
// after a line feed unless `csv` is still empty.
void appendCsvLine(std::string& csv, const std::vector<std::string>& cells);

} // namespace sorvint
