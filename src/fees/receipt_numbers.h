#pragma once

#include "../store/record_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// Receipt numbers: a series' prefix ("RCP-" for class fees, "TR-" for transport) and at least four
// digits. Only numbers written exactly so count for numbering; any other stored text (a look-alike,
// a run of twenty digits, "1e999") is kept as it is and passed over, so it never moves or stops the
// series.
struct ReceiptSeries {
    const char* store; // the payments that carry the numbers
    const char* prefix;
};
inline constexpr ReceiptSeries kFeeReceipts{"feePayments", "RCP-"};
inline constexpr ReceiptSeries kTransportReceipts{"transportPayments", "TR-"};

// At most this many digits are read as a number; a longer one is passed over.
inline constexpr std::size_t kReceiptDigits = 9;

// The number of a receipt number of the series: exactly the prefix (ASCII, upper case) and one to
// nine ASCII digits, nothing before or after; nothing for any other text.
std::optional<std::int64_t> receiptNumberOf(std::string_view text, std::string_view prefix);

// "RCP-0042": the prefix and the number with at least four digits.
std::string receiptNumberText(std::string_view prefix, std::int64_t number);

// The next number of the series: one above the highest stored, stepped past any stored receipt that
// already reads so; the first is RCP-0001. A payment record that cannot be read is passed over.
// Called inside the transaction that writes a collection, it is the number the collection is stored
// under: the number a dialog showed is only a suggestion, and a collection that took it meanwhile
// moves this one to the next free number.
std::string nextReceiptNumber(RecordStore& store, const ReceiptSeries& series);

} // namespace sorvint
