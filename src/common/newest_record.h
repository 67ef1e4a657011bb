#pragma once

#include "json.h"

#include <cstdint>
#include <map>
#include <optional>

namespace sorvint {

// Records that belong to one student each (marks of a subject, activity records, working-days
// records) may, after an old import or a restore, hold two for the same student. The one with the
// highest id is the student's, for every page, result and report that reads them.

// The student's record per student id; records without a student id (a number, as the indexes
// compare) are left out.
std::map<std::int64_t, Json> newestByStudent(const Json& records);

// The same, over the marks records of one subject only.
std::map<std::int64_t, Json> newestMarksOfSubject(const Json& marks, std::int64_t subjectId);

// The record with the highest id among those without a student (the class-level working-days
// record), or nothing.
std::optional<Json> newestWithoutStudent(const Json& records);

// A map as above in the shape pages read: {"<studentId>": record}.
Json byStudentObject(const std::map<std::int64_t, Json>& records);

} // namespace sorvint
