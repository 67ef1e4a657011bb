/*
 * Builds one class's marks summary from its main subjects. mainSubjects reads the class's subjects
 * and marks once, sums each main subject's maxima over kExaminations, and keeps the newest marks
 * record per student. obtainedIn totals one student's marks in a subject. marksSummary adds these
 * per student, turns them into whole percentages, sorts highest first and ranks the lines. The
 * sums are Decimal until roundedPercent.
 */
#include "marks_summary.h"

#include "../common/decimal_arith.h"
#include "../common/document_text.h"
#include "../common/exams.h"
#include "../common/field_text.h"
#include "../common/grade_table.h"
#include "../common/newest_record.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"
#include "../common/stored_number.h"
#include "../store/class_names.h"
#include "report_basics.h"

#include <algorithm>
#include <map>
#include <vector>

namespace sorvint {

namespace {

// The whole-percent threshold for a pass: 33 passes and 32 fails.
constexpr long long kPassPercent = 33;

struct MainSubject {
    Decimal maximum;                    // over the five examinations
    std::map<std::int64_t, Json> marks; // the student's newest record
};

std::vector<MainSubject> mainSubjects(RecordStore& store, const Json& classId) {
    const Json marks = store.getByIndex("marks", "by_class", classId);
    std::vector<MainSubject> out;
    for (const auto& subject : store.getByIndex("subjects", "by_class", classId)) {
        auto type = subject.find("type");
        // Only subjects whose type is exactly "Main" count; a subject with no type is skipped.
        if (type == subject.end() || *type != "Main")
            continue;
        MainSubject m;
        for (const auto& e : kExaminations)
            m.maximum = addDecimal(m.maximum, storedNumber(subject, e.maxField));
        // A subject whose id is not a record id keeps an empty marks map, so it adds to the
        // maximum while every student gets 0 in it.
        if (auto id = recordIdOf(subject.value("id", Json())))
            m.marks = newestMarksOfSubject(marks, *id);
        out.push_back(std::move(m));
    }
    return out;
}

// What the student obtained in one subject: every examination not marked absent that holds a mark.
Decimal obtainedIn(const MainSubject& subject, std::int64_t studentId) {
    Decimal sum;
    auto found = subject.marks.find(studentId);
    if (found == subject.marks.end())
        return sum;
    const Json& record = found->second;
    for (const auto& e : kExaminations) {
        auto ab = record.find(std::string(e.key) + "_ab");
        // Only a boolean true flag marks absence; any other value lets the mark count.
        if (ab != record.end() && *ab == true)
            continue;
        // A missing or empty mark adds nothing.
        if (holdsValue(record, e.key))
            sum = addDecimal(sum, storedNumber(record, e.key));
    }
    return sum;
}

} // namespace

SummaryMark summaryMark(long long pct) {
    // The grade comes from the marksheets' table applied to the whole percentage, not to the raw
    // marks.
    return {getGrade(decimalOfInt(pct)).grade, pct >= kPassPercent};
}

Json marksSummary(RecordStore& store, std::int64_t classId) {
    const Json classKey(classId);
    const auto subjects = mainSubjects(store, classKey);
    Decimal maximum;
    for (const auto& s : subjects)
        maximum = addDecimal(maximum, s.maximum);

    struct Line {
        const Json* student;
        Decimal obtained;
        long long pct;
    };
    std::vector<Line> lines;
    const auto all = store.listedStudents();
    for (const auto& s : *all) {
        // A student whose id is not a record id still gets a line, with 0 obtained.
        if (!inClassFilter(s, classKey))
            continue;
        Decimal obtained;
        if (auto id = recordIdOf(s.value("id", Json())))
            for (const auto& subject : subjects)
                obtained = addDecimal(obtained, obtainedIn(subject, *id));
        // For example, 412 obtained of 500 gives 82.
        lines.push_back({&s, obtained, roundedPercent(obtained, maximum)});
    }
    // The stable sort keeps the store's order among equal percentages.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.pct > b.pct; });

    long long passed = 0, pctSum = 0;
    Json rows = Json::array();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const SummaryMark mark = summaryMark(l.pct);
        passed += mark.pass ? 1 : 0;
        pctSum += l.pct;
        // Ranks follow position, so two students on 82 get ranks 1 and 2.
        rows.push_back({{"rank", i + 1},
                        {"name", fieldText(*l.student, "name")},
                        {"rollNo", orDash(rollNoOf(*l.student))},
                        {"obtained", l.obtained.text()},
                        {"maximum", maximum.text()},
                        {"pct", l.pct},
                        {"grade", mark.grade},
                        {"pass", mark.pass}});
    }
    const long long n = static_cast<long long>(lines.size());
    const ClassNames classes(store);
    return {{"className", classes.of(classKey)},
            {"totalStudents", n},
            {"passed", passed},
            {"failed", n - passed},
            {"average", roundedPercent(static_cast<double>(pctSum), static_cast<double>(n * 100))},
            {"rows", std::move(rows)}};
}

} // namespace sorvint
