#pragma once

#include "../store/record_store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvint {

// The receipt of stored transport payments of one collection (one receipt number, one student) as
// a whole HTML document: {html, fileName}. Every booked month is listed with its amount, and the
// total is what they add up to; a reprint of one payment shows its own month. `look` is that of the
// fee receipt: "sheet" for the screen and the A5 PDF, "print" for the print window, which it prints
// by itself once loaded. Refuses "Payment record not found" and "Student record not found".
Json transportReceiptDocument(RecordStore& store, const std::vector<std::int64_t>& paymentIds,
                              const std::string& look, int utcOffsetMinutes);

} // namespace sorvint
