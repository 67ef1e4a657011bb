#pragma once

#include "../store/record_store.h"

namespace sorvint {

// The saves of the academic master forms: each normalises the form, refuses it with the message
// the user sees (RefusedError) or stores exactly the normalised record, and returns its key. An
// edit replaces the whole stored record and must find it still there.
std::int64_t saveClassForm(RecordStore& store, const Json& form);
std::int64_t saveSubjectForm(RecordStore& store, const Json& form);
std::int64_t saveOASubjectForm(RecordStore& store, const Json& form);

// A subject and every marks record carrying its id, in one transaction.
void deleteSubjectCascade(RecordStore& store, std::int64_t subjectId);

} // namespace sorvint
