#pragma once

#include "../store/record_store.h"

#include <cstdint>
#include <string>

namespace sorvint {

// The receipt of a stored fee payment as a whole HTML document: {html, fileName}. The same content
// serves the receipt view, the print window and the A5 PDF; `look` is "print" or "sheet"
// (receipt_parts.h). The student's name and class are as they stand now. Refuses "Payment record not
// found" and "Student record not found".
Json feeReceiptDocument(RecordStore& store, std::int64_t paymentId, const std::string& look,
                        int utcOffsetMinutes);

// "Receipt-RCP-0007.pdf"; "Receipt-receipt.pdf" for a payment without a receipt number.
std::string feeReceiptFileName(const std::string& receiptNo);

} // namespace sorvint
