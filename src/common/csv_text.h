#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// CSV as spreadsheet programs save it and as the program writes it.

// One line of the file: its cells, and the line of the file it starts on (1 for the first), which
// is what a clerk finds in a text editor or a spreadsheet's row numbers.
struct CsvRow {
    std::size_t line = 0;
    std::vector<std::string> cells;
};

// Reads UTF-8 text with or without a byte-order mark; cells separated by commas or, when the first
// line holds more semicolons than commas outside quotes, by semicolons; quoted cells with doubled
// quotes and line breaks inside; lines ended by LF, CRLF or CR. Lines with nothing but separators
// and white space are left out. Throws RefusedError for text that is not UTF-8 or ends inside a
// quoted cell.
std::vector<CsvRow> readCsv(std::string_view text);

// Whether a spreadsheet opening the file would take the cell for a formula and run it: text that
// begins with "=", "@", a tab or a carriage return, or with "+" or "-" unless what follows is a
// phone number or an amount (a digit or a space first, then only digits, spaces and . , - ( )).
bool readsAsFormula(std::string_view cell);

// A cell between double quotes, inner quotes doubled; a cell that readsAsFormula gets a leading
// apostrophe, so a spreadsheet shows it as the text it is.
std::string csvCell(std::string_view cell);

// Appends one line of quoted cells, after a line feed unless `csv` is empty.
void appendCsvLine(std::string& csv, const std::vector<std::string>& cells);

} // namespace sorvint
