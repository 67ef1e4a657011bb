#pragma once

#include "../common/calendar.h"
#include "result_class.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvint {

// How a request for marksheets is to be printed.
struct MarksheetOptions {
    bool portrait = false;      // annual sheets: portrait instead of landscape
    std::string session;        // as typed; "2024-25" when empty
    CalendarDay today;          // the day of building, for a sheet without a result date
    int utcOffsetMinutes = 330; // for dates written as moments
};

// The sheets of the given students (in the class's roll order; ids not of the class are left out):
// for a term, pages of up to nine term cards (a 3 × 3 grid on A4); for the year, one annual sheet
// per student in the chosen format. The view the templates are filled from.
Json marksheetView(const ResultClass& cls, const ResultTerm& term,
                   const std::vector<std::int64_t>& studentIds, const Json& school,
                   const MarksheetOptions& options);

struct MarksheetDocument {
    std::string html;
    std::string fileName;
    std::size_t pages = 0; // the printed pages: one per annual sheet or per page of term cards
};
MarksheetDocument marksheetDocument(const ResultClass& cls, const ResultTerm& term,
                                    const std::vector<std::int64_t>& studentIds, const Json& school,
                                    const MarksheetOptions& options);

// "{class}_{FA2}_{session}.pdf", "{class}_Annual_{landscape|portrait}_{session}.pdf"; "Marksheet"
// for a class without a name; class and session made safe for a file name.
std::string marksheetFileName(const std::string& className, const ResultTerm& term, bool portrait,
                              const std::string& session);

} // namespace sorvint
