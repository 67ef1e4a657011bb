#pragma once

#include "../common/field_text.h"
#include "../store/class_names.h"
#include "../store/record_store.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sorvint {

// What the fee rules read from the records, shared by the fee master, the collection table, the
// collection itself and the receipts.

// An amount of whole rupees: a number, or text as a number field gives it ("2500", " 2500 "); nothing
// for paise, empty text, anything else, or more than fifteen digits.
std::optional<std::int64_t> wholeRupees(const Json& value);

// The date and remarks of a collection as its dialog sends them {date, remarks}: the date empty or
// a calendar date, the remarks trimmed and within what the field holds. RefusedError names the field.
struct ReceiptNote {
    std::string date;
    std::string remarks;
};
ReceiptNote receiptNoteOf(const Json& data);

// Each class's fee structure: the first in key order where a class has more than one.
class FeeOfClass {
  public:
    explicit FeeOfClass(RecordStore& store);
    FeeOfClass(const FeeOfClass&) = delete; // holds pointers into its own list
    FeeOfClass& operator=(const FeeOfClass&) = delete;
    const Json* of(const Json& classId) const; // null when the class has none

  private:
    Json fees_;
    std::map<Json, const Json*> byClass_;
};

} // namespace sorvint
