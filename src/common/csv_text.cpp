/*
 * Reads CSV text into rows carrying their file line, and writes cells back as quoted CSV. readCsv
 * strips a byte-order mark, refuses bad UTF-8 through firstBadUtf8Line, picks the separator from
 * the first line, then walks the text once as a small state machine over quoted and unquoted
 * cells, counting lines so each row knows where it starts. On the writing side, csvCell prefixes
 * an apostrophe to the cells readsAsFormula flags.
 */
#include "csv_text.h"

#include "errors.h"

namespace sorvint {

namespace {

// Whole, shortest-form UTF-8 sequences only; the line of the first bad byte, or 0.
std::size_t firstBadUtf8Line(std::string_view text) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            ++line;
        // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a stray
        // continuation byte gives 0. C0 and C1 would only start overlong two-byte forms, and bytes
        // above F4 go past U+10FFFF.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4))
            return line;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return line;
        const auto c1 = n > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Second-byte limits refuse overlong three- and four-byte forms, the surrogates (ED A0 and
        // up) and anything past U+10FFFF (F4 90 and up).
        if ((n == 3 && c == 0xE0 && c1 < 0xA0) || (n == 3 && c == 0xED && c1 >= 0xA0) ||
            (n == 4 && c == 0xF0 && c1 < 0x90) || (n == 4 && c == 0xF4 && c1 >= 0x90))
            return line;
        i += n;
    }
    return 0;
}

char separatorOf(std::string_view text) {
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // Only the first line outside quotes is counted; a tie, including none of either, keeps the
    // comma.
    return semicolons > commas ? ';' : ',';
}

bool isBlank(const std::vector<std::string>& cells) {
    for (const auto& cell : cells)
        if (cell.find_first_not_of(" \t") != std::string::npos)
            return false;
    return true;
}

} // namespace

std::vector<CsvRow> readCsv(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (auto bad = firstBadUtf8Line(text))
        throw RefusedError("The file is not UTF-8 text (line " + std::to_string(bad) +
                           "): save it from the spreadsheet as \"CSV UTF-8\"");
    const char sep = separatorOf(text);
    std::vector<CsvRow> rows;
    CsvRow row{1, {}};
    std::string cell;
    std::size_t line = 1, quoteLine = 0;
    bool quoted = false, wasQuoted = false;
    auto endCell = [&] {
        row.cells.push_back(std::move(cell));
        cell.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endCell();
        if (!isBlank(row.cells))
            rows.push_back(std::move(row));
        // endRow runs after the line count has moved past the break, so the next row starts with
        // its own line number.
        row = CsvRow{line, {}};
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Line breaks inside a quoted cell still advance the count, a CRLF once, so later
                // rows keep true line numbers.
                if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                    ++line;
                cell += c;
            }
        } else if (c == '"' && !wasQuoted && cell.find_first_not_of(" \t") == std::string::npos) {
            // A quote opens a cell only at its start (blanks before it are dropped).
            cell.clear();
            // Once a quoted part closes, what follows is kept as it stands, a further quote
            // included: "ab"c reads as abc, and a quote in mid-cell such as 5"6 stays literal.
            quoted = wasQuoted = true;
            quoteLine = line;
        } else if (c == sep) {
            endCell();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++line;
            endRow();
        } else {
            cell += c;
        }
    }
    if (quoted)
        throw RefusedError("The file ends inside a quoted cell that starts on line " +
                           std::to_string(quoteLine));
    // Text ending in a line break has already closed its last row; a final separator alone leaves
    // row.cells non-empty, so that row is still closed.
    if (!cell.empty() || !row.cells.empty())
        endRow();
    return rows;
}

bool readsAsFormula(std::string_view cell) {
    if (cell.empty())
        return false;
    const char first = cell.front();
    if (first == '=' || first == '@' || first == '\t' || first == '\r')
        return true;
    if (first != '+' && first != '-')
        return false;
    // Example: "+91 98765 43210" and "-12.50" stay text, "+A1" and "-1+cmd|x" read as formulas,
    // and a lone "+" or "-" is not one.
    const std::string_view rest = cell.substr(1);
    if (rest.empty())
        return false;
    if (!(rest.front() == ' ' || (rest.front() >= '0' && rest.front() <= '9')))
        return true;
    // "-1+cmd|..." begins like an amount and is still a formula: only a number stays as it is.
    return rest.find_first_not_of("0123456789 .,-()") != std::string_view::npos;
}

std::string csvCell(std::string_view cell) {
    // Example: =1+1 is written as "'=1+1" and say "hi" as "say ""hi""", every cell quoted.
    std::string out = readsAsFormula(cell) ? "\"'" : "\"";
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

void appendCsvLine(std::string& csv, const std::vector<std::string>& cells) {
    // Always comma-separated, whatever separator was read, and no line feed follows the last line.
    if (!csv.empty())
        csv += '\n';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            csv += ',';
        csv += csvCell(cells[i]);
    }
}

} // namespace sorvint
