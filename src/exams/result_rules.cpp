/*
 * Holds the examination terms and turns a student's stored marks into a result. computeResult
 * walks the class's subjects, finds the student's marks record of each, sums obtained marks and
 * maxima over the term's examinations, grades each subject, and adds main subjects into the total
 * that decides the overall grade and pass. resultJson writes that result out with decimals as
 * text.
 */
#include "result_rules.h"

#include "../common/decimal_arith.h"
#include "../common/record_id.h"
#include "../common/stored_number.h"

namespace sorvint {

namespace {

// Each single term covers one examination; "annual" covers all five in order, so annual rows hold
// five marks.
const ResultTerm kTerms[] = {
    {"fa1", "FA1", "FA-1", "FA1", {&kExaminations[0]}},
    {"fa2", "FA2", "FA-2", "FA2", {&kExaminations[1]}},
    {"sa1", "SA1", "SA-1 (Term-1)", "SA1 (Term 1)", {&kExaminations[2]}},
    {"fa3", "FA3", "FA-3", "FA3", {&kExaminations[3]}},
    {"annual",
     "Annual",
     "Annual",
     "Annual (Final)",
     {&kExaminations[0], &kExaminations[1], &kExaminations[2], &kExaminations[3], &kExaminations[4]}},
};

constexpr int kPassMark = 33;

bool isMain(const Json& subject) {
    auto it = subject.find("type");
    return it != subject.end() && *it == "Main";
}

} // namespace

const char* getDivision(const Decimal& pct) {
    // Checked from the highest threshold down, so the first bound reached (60, then 45, then the
    // pass mark) names the division.
    if (reachesPercent(pct, 60))
        return "FIRST";
    if (reachesPercent(pct, 45))
        return "SECOND";
    if (reachesPercent(pct, kPassMark))
        return "THIRD";
    return "FAIL";
}

const ResultTerm* resultTerm(std::string_view value) {
    for (const auto& t : kTerms)
        if (value == t.value)
            return &t;
    return nullptr;
}

Json resultTermChoices() {
    Json out = Json::array();
    for (const auto& t : kTerms)
        out.push_back({{"value", t.value}, {"label", t.choiceLabel}});
    return out;
}

StudentResult computeResult(const Json& subjects, const MarksBySubject& marks, std::int64_t studentId,
                            const ResultTerm& term) {
    StudentResult r;
    bool everyMainPasses = true;
    for (const auto& subject : subjects) {
        static const Json noRecord = Json::object();
        // A subject without a readable id, or a student without a record, reads as an empty
        // object, so every mark is null and not absent.
        const Json* record = &noRecord;
        if (auto sid = recordIdOf(subject.value("id", Json()))) {
            auto bySubject = marks.find(*sid);
            if (bySubject != marks.end()) {
                auto found = bySubject->second.find(studentId);
                if (found != bySubject->second.end())
                    record = &found->second;
            }
        }
        SubjectRow row{&subject, isMain(subject), {}, {}, {}, nullptr, false, {}};
        for (const Examination* e : term.exams) {
            TermMark m{e, Json(nullptr), false, storedNumber(subject, e->maxField)};
            // The maximum is added whether the mark is absent or missing, so those count as zero
            // out of the full maximum: maxima 10 and 10 with 8 and an absence give 8 of 20.
            row.maxMarks = addDecimal(row.maxMarks, m.mm);
            auto ab = record->find(std::string(e->key) + "_ab");
            m.ab = ab != record->end() && *ab == true;
            auto val = record->find(e->key);
            if (val != record->end())
                m.val = *val;
            if (m.ab)
                row.absent = true;
            else if (!m.val.is_null())
                row.obtained = addDecimal(row.obtained, storedNumber(*record, e->key));
            row.termMarks.push_back(std::move(m));
        }
        // Subject percentages are taken with 0 places, the main total with 2.
        row.pct = percentOf(row.obtained, row.maxMarks, 0);
        row.grade = &getGrade(row.pct);
        if (row.main) {
            r.mainObtained = addDecimal(r.mainObtained, row.obtained);
            r.mainMax = addDecimal(r.mainMax, row.maxMarks);
            // Passing needs the main total to reach the pass mark and each main subject to reach
            // it too; optional subjects count toward neither.
            if (!reachesPercent(row.pct, kPassMark))
                everyMainPasses = false;
        }
        r.rows.push_back(std::move(row));
    }
    const Decimal mainPct = percentOf(r.mainObtained, r.mainMax, 2);
    r.mainPct = fixedText(mainPct, 2);
    r.mainGrade = &getGrade(mainPct);
    r.pass = reachesPercent(mainPct, kPassMark) && everyMainPasses;
    return r;
}

Json resultJson(const StudentResult& r) {
    Json rows = Json::array();
    for (const auto& row : r.rows) {
        Json termMarks = Json::array();
        for (const auto& m : row.termMarks)
            termMarks.push_back({{"key", m.exam->key}, {"val", m.val}, {"ab", m.ab}, {"mm", m.mm.text()}});
        rows.push_back({{"subjectId", row.subj->value("id", Json())},
                        {"name", row.subj->value("name", Json())},
                        {"type", row.subj->value("type", Json())},
                        {"obtained", row.obtained.text()},
                        {"maxMarks", row.maxMarks.text()},
                        {"pct", row.pct.text()},
                        {"grade", row.grade->grade},
                        {"absent", row.absent},
                        {"termMarks", termMarks}});
    }
    return {{"rows", rows},         {"mainObtained", r.mainObtained.text()}, {"mainMax", r.mainMax.text()},
            {"mainPct", r.mainPct}, {"mainGrade", r.mainGrade->grade},       {"pass", r.pass}};
}

} // namespace sorvint
