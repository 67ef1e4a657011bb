#pragma once

#include "../common/json.h"
#include "../store/record_store.h"

#include <optional>

#include <string>
#include <vector>

namespace sorvint {

// The pieces every receipt of the office shares (class fees and transport fees): the school's head
// (partial "receipt_school"), the sheet with its rules, rows, total and signature
// ("receipt_sheet"), its style ("receipt_style") and the print step ("receipt_autoprint").

// The school as a receipt heads it: {name ("School Name" when none), address, phones (the filled
// contact numbers joined by ", "), hasPhones, logo (only an image data URL), hasLogo}.
Json receiptSchoolView(const Json& school);

// One label–value row of a receipt, as text (the template escapes it). A row that lists what a
// payment covered gives `items` instead of a value: they print in one line, " · " between them, and
// a long list wraps between items, never inside one.
struct ReceiptRow {
    std::string label;
    std::string value;
    std::vector<std::string> items = {};
};
using ReceiptRows = std::vector<ReceiptRow>;

// A receipt sheet's view: its heading, its groups of rows (a dashed rule between groups), the total
// row with the amount in rupees and, under it, in words, then the rows that follow the total (the
// balance left).
Json receiptSheetView(const Json& school, const std::string& heading,
                      const std::vector<ReceiptRows>& sections, const std::string& totalLabel, double total,
                      const ReceiptRows& afterTotal = {});

// How a receipt document is laid out: "print" for the print window (no border, prints itself 100 ms
// after loading), "sheet" for the screen and the PDF (a bordered sheet 420 px wide). Anything else
// is refused.
Json receiptLook(const std::string& look);

// The student a payment is for, or nothing (no such student, or no student id).
std::optional<Json> studentOfPayment(RecordStore& store, const Json& payment);

// The group that opens every receipt: its number and the day of the payment, "—" for either when
// it is empty.
ReceiptRows receiptNumberRows(const Json& payment, int utcOffsetMinutes);

// The rows that close what was paid: the payment mode ("Cash" when none) and the remarks, if any.
void addModeAndRemarks(ReceiptRows& rows, const Json& payment);

// A receipt's download name: "Receipt-RCP-0042.pdf" ("<lead>-receipt.pdf" without a number).
std::string receiptFileName(const std::string& lead, const std::string& receiptNo);

// The answer every receipt command gives: {html (the template filled with the view in the chosen
// look), fileName}.
Json receiptAnswer(const char* templateName, Json view, const Json& layout, const std::string& fileName);

} // namespace sorvint
