#pragma once

#include "../common/json.h"
#include "../store/record_store.h"
#include "printed_document.h"

#include <cstdint>
#include <string>

namespace sorvint {

// Permission letters for an examination: one letter a student, each on a page of its own, with the
// timetable typed on the page. FA1, FA2 and FA3 take the formative letter, SA1 and SA2 the
// summative one with the student's photo and the principal's signature line.
struct LetterChoice {
    std::string examType; // "fa" or "sa"
    std::string examName; // FA1 .. FA3 for "fa", SA1 or SA2 for "sa"
    std::string session;  // as typed; empty prints "2024-25"
    Json schedule;        // rows [{subj, date, time}] as typed
};

// Reads {examType, examName, session, schedule}; an exam that is not of its type is refused.
LetterChoice letterChoice(const Json& options);

// The rows that go into a letter: trimmed, and only those with a subject or a date, in their order.
Json scheduleEntries(const Json& rows);

// What the templates are filled from; students in the order their letters print.
Json permissionLettersView(const Json& school, const Json& classRecord, const Json& students,
                           const LetterChoice& choice);

// The letters as one document ("Permission_Letters_<exam>_<class name>.pdf"), how many there are and
// how many timetable rows each has.
struct PermissionLetters {
    PrintedDocument document;
    std::size_t letters = 0;
    std::size_t entries = 0; // timetable rows in each letter
};

// The students of a class for ticking, in natural roll order: [{id, rollNo, name, section}].
Json letterRoster(RecordStore& store, std::int64_t classId);

// The letters of those of the class's students whose ids are given, in natural roll order.
PermissionLetters permissionLetters(RecordStore& store, std::int64_t classId, const Json& studentIds,
                                    const LetterChoice& choice);

} // namespace sorvint
