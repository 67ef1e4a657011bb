/*
 * Parses, formats and picks the next receipt number of a series. nextReceiptNumber scans every
 * stored receiptNo. receiptNumberOf decides which texts count toward the highest number.
 * receiptNumberText formats each candidate so it can be checked against the stored texts that were
 * not counted.
 */
#include "receipt_numbers.h"

#include "../store/text_values.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace sorvint {

std::optional<std::int64_t> receiptNumberOf(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return std::nullopt;
    const std::string_view digits = text.substr(prefix.size());
    if (digits.empty() || digits.size() > kReceiptDigits)
        return std::nullopt;
    std::int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Nine digits at most keep n below one thousand million, so the int64 cannot overflow.
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string receiptNumberText(std::string_view prefix, std::int64_t number) {
    char buf[32];
    // "%04lld" pads to four digits but never cuts: 42 gives "RCP-0042" and 12345 gives
    // "RCP-12345".
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(number));
    return std::string(prefix) + buf;
}

std::string nextReceiptNumber(RecordStore& store, const ReceiptSeries& series) {
    const std::string_view prefix = series.prefix;
    std::int64_t highest = 0;
    // Texts of the series that are not counted; the next number never repeats one of them
    // (after RCP-999999999 comes RCP-1000000000, which is not counted once stored).
    std::set<std::string, std::less<>> others;
    forEachTextValue(store, series.store, "receiptNo", [&](std::string_view text) {
        if (auto n = receiptNumberOf(text, prefix))
            highest = std::max(highest, *n);
        else if (text.starts_with(prefix))
            others.emplace(text);
    });
    std::int64_t next = highest + 1;
    // A candidate is formatted before the check because the stored look-alikes are compared as
    // whole texts, not as numbers.
    while (others.count(receiptNumberText(prefix, next)))
        ++next;
    return receiptNumberText(prefix, next);
}

} // namespace sorvint
