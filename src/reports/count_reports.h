#pragma once

#include "../store/record_store.h"

namespace sorvint {

// Class Strength: every class by name with its boys ("Male"), girls ("Female"), others (any other
// or no gender) and total, and its share of the school in whole per cent (`bar`); students whose
// class is gone are left out. {rows: [{className, boys, girls, other, total, bar}],
// total: {boys, girls, total}}. The class filter does not apply.
Json classStrengthReport(RecordStore& store);

// Caste Category: the students of the filter (null: every class) counted per class and in total by
// category: General, OBC, SC, ST, EWS and Not Set for anything else. Every class is listed; the
// total also counts students whose class is gone.
// {categories: [...], rows: [{className, counts: [6], total}], total: {counts: [6], total}}.
Json casteCategoryReport(RecordStore& store, const Json& classFilter);

} // namespace sorvint
