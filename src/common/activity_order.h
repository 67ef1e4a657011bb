#pragma once

#include "json.h"

namespace sorvint {

constexpr int kUnorderedActivity = 99; // where an activity without a display order goes

// Activity subjects by display order (none or 0 counts as 99), then by name: the order of the
// academic master's list, the activity columns of marks entry and the marksheet.
void sortOASubjects(Json& activities);

// By display order alone; equal orders keep the order they came in (the store's, by id): the
// co-scholastic rows of the marksheets.
void sortOASubjectsByOrder(Json& activities);

} // namespace sorvint
