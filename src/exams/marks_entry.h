#pragma once

#include "../store/record_store.h"

#include <cstdint>
#include <string>

namespace sorvint {

// Everything the marks entry page draws a class from, in one answer:
// {"class": {id, name}, "sections": [..], "subjects": [{id, name, type, maxima: {fa1: "10", ..}}]
// (Main before Optional, then by name), "students": [{id, name, rollNo, section, photo}] (natural
// roll order, photo addresses), "activities": [{key: "act_<id>", id, name, type, max}] (display
// order), "grades": ["A+", ..] (what a "grade" activity takes, in order), "activityRecords":
// {"<studentId>": record}, "workingDays": {"classLevel": record or null,
// "students": {"<studentId>": record}}}. Where a student has two records, the newest is given.
Json marksEntryClass(RecordStore& store, std::int64_t classId);

// One subject of the class as stored now, with its maxima, and each student's marks record of it:
// {"subject": record, "maxima": {..}, "marks": {"<studentId>": record}}.
Json subjectMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId);

// Saves one examination of the grid. Each row is {"studentId", "mark" (the field's text, or a
// number, or null), "absent", "unreadable" (the field holds text that is no number), "keep" (the
// field shows no stored value it could not show and was not touched: leave the record as it is)}.
// Only the examination's mark and absence change, on the student's newest stored record (or a new
// one); rows are written in order in one transaction and a refused row stops the save there.
// Answers the outcome (entry_roster.h) with "marks": the subject's records after the save.
Json saveExamMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId, const std::string& exam,
                   const Json& rows);

// Empties one examination (mark null, not absent) on the stored records of the given students of
// the class; students without a record get none. Answers {"cleared": n, "marks": {..}}.
Json clearExamMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId, const std::string& exam,
                    const Json& studentIds);

} // namespace sorvint
