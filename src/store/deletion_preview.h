#pragma once

#include "record_store.h"

#include <cstdint>
#include <string>

namespace sorvint {

// What a delete takes with it, counted before the clerk confirms: the same records the cascade
// removes. kind is "class", "subject", "activity", "student" or "transport" (an assignment id).
// Answers {text, counts}: text names the record and the counts that are not 0 ("Class 10 and its
// 3 students, 40 marks records, 2 fee payments and 1 transport assignment will be deleted");
// counts holds every count, 0s included. Refuses an unknown kind or a record that is not there.
Json deletionPreview(RecordStore& store, const std::string& kind, std::int64_t id);

} // namespace sorvint
