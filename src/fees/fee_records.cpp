/*
 * Reads fee values from form data and records: whole-rupee amounts, the date and remarks of a
 * collection, and a lookup from class to its fee structure built once from every fee record.
 */
#include "fee_records.h"

#include "../common/decimal_text.h"
#include "../common/form_limits.h"
#include "../common/form_text.h"
#include "../common/record_id.h"

namespace sorvint {

std::optional<std::int64_t> wholeRupees(const Json& value) {
    if (!value.is_number() && !value.is_string())
        return std::nullopt;
    const auto d = decimalOf(value);
    // Fractions and more than fifteen digits are refused, which keeps stoll within int64 range.
    if (!d || !d->fraction.empty() || d->whole.size() > 15)
        return std::nullopt;
    // Digits that parse as empty count as 0.
    const std::int64_t n = d->whole.empty() ? 0 : std::stoll(d->whole);
    return d->negative ? -n : n;
}

ReceiptNote receiptNoteOf(const Json& data) {
    constexpr std::size_t kMaxRemarksLength = 200;
    const Json remarks = data.value("remarks", Json());
    ReceiptNote note{optionalDateField(data.value("date", Json()), "Date"),
                     remarks.is_string() ? trimmed(remarks.get_ref<const std::string&>()) : ""};
    refuseTooLong(note.remarks, "Remarks", kMaxRemarksLength);
    return note;
}

// emplace keeps the first record for a class, so later duplicates are ignored; records with no or
// a null classId are skipped.
FeeOfClass::FeeOfClass(RecordStore& store) : fees_(store.getAll("fees")) {
    for (const auto& f : fees_)
        if (auto c = f.find("classId"); c != f.end() && !c->is_null())
            byClass_.emplace(*c, &f);
}

const Json* FeeOfClass::of(const Json& classId) const {
    // A null class never matches, even though no such key is stored.
    auto it = classId.is_null() ? byClass_.end() : byClass_.find(classId);
    return it == byClass_.end() ? nullptr : it->second;
}

} // namespace sorvint
