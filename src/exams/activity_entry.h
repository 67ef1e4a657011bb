#pragma once

#include "../store/record_store.h"

#include <cstdint>

namespace sorvint {

// The seven grades a "grade" activity takes, in this order.
extern const char* const kActivityGrades[7];

// Saves the activity entries of the students on view. Each row is {"studentId", "values":
// {"act_<id>": text or null}, "unreadable": ["act_<id>", ..] (fields holding text that is no
// number)}; a key left out of "values" keeps what the record holds (a value its cell could not
// show). A student with no value and no stored record gets none; a stored record is rewritten with
// the given keys. Rows are written in order in one transaction; a refused cell stops the save there.
// Answers the outcome (entry_roster.h) with "records": {"<studentId>": record}.
Json saveActivityEntries(RecordStore& store, std::int64_t classId, const Json& rows);

// Saves the working days: the class-level record always ({"totalWorkingDays", "promotedTo",
// "resultDate", "unreadable"}, laid over the stored one), then one record per row ({"studentId",
// "totalPresent", "resultDate", "unreadable"}). A refused class-level field stops the save before
// anything is written; a refused row stops it there. Answers the outcome with "classLevel" and
// "records".
Json saveWorkingDaysEntries(RecordStore& store, std::int64_t classId, const Json& classLevel,
                            const Json& rows);

} // namespace sorvint
