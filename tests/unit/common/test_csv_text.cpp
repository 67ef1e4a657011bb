/*
 * Checks the CSV reader on text shaped as spreadsheets save it, and checks that the writer's
 * output reads back. readCsv gives each row's cells with the line the row starts on. Unreadable
 * text throws RefusedError with a message naming the line.
 */
#include "common/csv_text.h"
#include "common/errors.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// One case: a label for failure output, the raw text, and the expected rows, each with its
// starting line.
struct Shape {
    const char* what;
    std::string text;
    std::vector<CsvRow> rows;
};

} // namespace

TEST(CsvText, ReadsTheShapesSpreadsheetsSave) {
    const std::vector<Shape> shapes = {
        {"plain commas", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"byte-order mark",
         "\xEF\xBB\xBFRoll No,Name\n1,Asha",
         {{1, {"Roll No", "Name"}}, {2, {"1", "Asha"}}}},
        {"semicolons, commas inside cells", "a;b\n1,5;x", {{1, {"a", "b"}}, {2, {"1,5", "x"}}}},
        {"quotes doubled",
         "\"a\",\"say \"\"hi\"\"\"\n\"1\",\"\"",
         {{1, {"a", "say \"hi\""}}, {2, {"1", ""}}}},
        {"line breaks inside quotes keep the next row's line",
         "a,b\r\n\"12, Station Road\r\nKota\",x\r\n3,y\r\n",
         {{1, {"a", "b"}}, {2, {"12, Station Road\r\nKota", "x"}}, {4, {"3", "y"}}}},
        {"blank lines and lines of separators left out",
         "a,b\n\n,\n  ,  \n1,2\n\n",
         {{1, {"a", "b"}}, {5, {"1", "2"}}}},
        {"old Mac line ends", "a\r1\r2", {{1, {"a"}}, {2, {"1"}}, {3, {"2"}}}},
        {"ragged rows as they stand",
         "a,b,c\n1\n1,2,3,4",
         {{1, {"a", "b", "c"}}, {2, {"1"}}, {3, {"1", "2", "3", "4"}}}},
        {"a quote inside an unquoted cell is text", "a\n5\" tall", {{1, {"a"}}, {2, {"5\" tall"}}}},
        {"Devanagari", "नाम\nआशा", {{1, {"नाम"}}, {2, {"आशा"}}}},
    };
    for (const auto& s : shapes) {
        const auto rows = readCsv(s.text);
        ASSERT_EQ(rows.size(), s.rows.size()) << s.what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].line, s.rows[i].line) << s.what << " row " << i;
            EXPECT_EQ(rows[i].cells, s.rows[i].cells) << s.what << " row " << i;
        }
    }
}

TEST(CsvText, RefusesWhatIsNotReadable) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a,b\n\"open,\n\nstill", "The file ends inside a quoted cell that starts on line 2"},
        {"Name\nR\xE9sum\xE9", "The file is not UTF-8 text (line 2)"}, // Windows-1252
        {"Name\n\xC0\xAF", "The file is not UTF-8 text (line 2)"},     // overlong form
        {"Name\n\xED\xA0\x80", "The file is not UTF-8 text (line 2)"}, // a lone surrogate
        {"Name\nab\xE0\xA4", "The file is not UTF-8 text (line 2)"},   // cut short
    };
    for (const auto& [text, message] : cases) {
        try {
            readCsv(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const RefusedError& e) {
            // Only the opening of the message is compared, so any text after it does not affect
            // the check.
            EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
        }
    }
}

TEST(CsvText, WritesWhatItReadsBack) {
    std::string csv;
    appendCsvLine(csv, {"a", "say \"hi\"", "two\nlines, and a comma"});
    appendCsvLine(csv, {"", "आशा"});
    // Every cell is quoted, even an empty one. Rows are joined by a newline, and no newline
    // follows the last row.
    EXPECT_EQ(csv, "\"a\",\"say \"\"hi\"\"\",\"two\nlines, and a comma\"\n\"\",\"आशा\"");
    const auto rows = readCsv(csv);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"a", "say \"hi\"", "two\nlines, and a comma"}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"", "आशा"}));
    EXPECT_EQ(rows[1].line, 3u);
}
