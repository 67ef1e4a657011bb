#pragma once

#include "../common/activity_order.h"
#include "../common/json.h"

namespace sorvint {

// Classes by name in text order (Class 10 before Class 2), as every class list and selector shows them.
void sortClasses(Json& classes);

// Subjects by the name of their class (a class that no longer exists counts as an empty name), Main
// before Optional, then by subject name.
void sortSubjects(Json& subjects, const Json& classes);

// How many subjects each class has: {"<classId>": count}, classes without subjects left out.
Json subjectCountsByClass(const Json& subjects);

} // namespace sorvint
