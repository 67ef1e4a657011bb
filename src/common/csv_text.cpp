#include "csv_text.h"

namespace sorvint {

namespace {

void appendCell(std::string& csv, std::string_view cell) {
    csv += '"';
    for (char c : cell) {
        if (c == '"')
            csv += '"';
        csv += c;
    }
    csv += '"';
}

} // namespace

void appendCsvLine(std::string& csv, const std::vector<std::string>& cells) {
    if (!csv.empty())
        csv += '\n';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            csv += ',';
        appendCell(csv, cells[i]);
    }
}

} // namespace sorvint
