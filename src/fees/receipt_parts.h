#pragma once

#include "../common/json.h"

#include <string>
#include <utility>
#include <vector>

namespace sorvint {

// The pieces every receipt of the office shares (class fees and transport fees): the school's head
// (partial "receipt_school"), the sheet with its rules, rows, total and signature
// ("receipt_sheet"), its style ("receipt_style") and the print step ("receipt_autoprint").

// The school as a receipt heads it: {name ("School Name" when none), address, phones (the filled
// contact numbers joined by ", "), hasPhones, logo (only an image data URL), hasLogo}.
Json receiptSchoolView(const Json& school);

// A receipt sheet's view: its heading, its groups of label–value rows (a dashed rule between
// groups) and its total row. Rows are {label, value} as text; the template escapes them.
using ReceiptRows = std::vector<std::pair<std::string, std::string>>;
Json receiptSheetView(const Json& school, const std::string& heading,
                      const std::vector<ReceiptRows>& sections, const std::string& totalLabel,
                      const std::string& totalValue);

// How a receipt document is laid out: "print" for the print window (no border, prints itself 100 ms
// after loading), "sheet" for the screen and the PDF (a bordered sheet 420 px wide). Anything else
// is refused.
Json receiptLook(const std::string& look);

} // namespace sorvint
