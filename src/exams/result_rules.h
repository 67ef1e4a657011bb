#pragma once

#include "../common/decimal_text.h"
#include "../common/exams.h"
#include "../common/grade_table.h"
#include "../common/json.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// "FIRST" from 60, "SECOND" from 45, "THIRD" from 33, "FAIL" below.
const char* getDivision(const Decimal& pct);

// A result term: one examination, or the whole year.
struct ResultTerm {
    const char* value;       // "fa2", "annual"
    const char* fileLabel;   // "FA2", "Annual"
    const char* cardLabel;   // "FA-2" on the term card
    const char* choiceLabel; // "SA1 (Term 1)" in the results page's list of terms
    std::vector<const Examination*> exams;
    bool annual() const { return exams.size() > 1; }
};
// The term of that value, or nothing (the empty choice, an unknown value; SA2 has no term of its own).
const ResultTerm* resultTerm(std::string_view value);

// The terms a result is made for, in the order the results page offers them: [{value, label}].
Json resultTermChoices();

// The marks records of a class: subject id -> student id -> the student's record (the newest).
using MarksBySubject = std::map<std::int64_t, std::map<std::int64_t, Json>>;

struct TermMark {
    const Examination* exam;
    Json val;   // the stored mark as it is: a number, text, null, or null for a missing one
    bool ab;    // marked absent
    Decimal mm; // the subject's maximum for the examination, 0 when missing
};

struct SubjectRow {
    const Json* subj;
    bool main;
    Decimal obtained;
    Decimal maxMarks;
    Decimal pct; // whole number
    const GradeBand* grade;
    bool absent; // absent in at least one examination of the term
    std::vector<TermMark> termMarks;
};

struct StudentResult {
    std::vector<SubjectRow> rows;
    Decimal mainObtained;
    Decimal mainMax;
    std::string mainPct; // two decimals: "32.50"
    const GradeBand* mainGrade;
    bool pass;
};

// The result of one student for a term, from the class's subjects in their order (each a record
// with "id", "type" and the maxima) and the class's marks.
StudentResult computeResult(const Json& subjects, const MarksBySubject& marks, std::int64_t studentId,
                            const ResultTerm& term);

// The result as data: {rows: [{subjectId, name, type, obtained, maxMarks, pct, grade, absent,
// termMarks: [{key, val, ab, mm}]}], mainObtained, mainMax, mainPct, mainGrade, pass}; figures as
// exact decimal texts.
Json resultJson(const StudentResult& r);

} // namespace sorvint
