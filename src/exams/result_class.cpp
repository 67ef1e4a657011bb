/*
 * Loads, once per request, everything a class's results are computed from, and offers calls that
 * read it. ResultClass::load refuses a missing class, sorts students by roll number and subjects
 * by ascending id, keeps per subject the newest marks record of each student, and splits
 * working-days records into each student's newest and the class-level one. classResults then runs
 * computeResult for every student in roll order, and keepImagePhotos narrows photos before sheets
 * are built.
 */
#include "result_class.h"

#include "../common/activity_order.h"
#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/newest_record.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"

#include <algorithm>
#include <set>

namespace sorvint {

namespace {

std::int64_t idOf(const Json& record) {
    return recordIdOf(record.value("id", Json())).value_or(0);
}

} // namespace

ResultClass ResultClass::load(RecordStore& store, std::int64_t classId) {
    auto cls = store.get("classes", classId);
    if (!cls)
        throw RefusedError("This class no longer exists; choose the class again");
    ResultClass r;
    r.id = classId;
    r.classRecord = std::move(*cls);
    const Json key(classId);

    r.students = store.getByIndex("students", "by_class", key);
    std::vector<std::pair<std::string, Json>> byRoll;
    for (auto& s : r.students)
        if (s.is_object())
            byRoll.emplace_back(rollNoOf(s), std::move(s));
    std::stable_sort(byRoll.begin(), byRoll.end(),
                     [](const auto& a, const auto& b) { return compareRollNo(a.first, b.first) < 0; });
    r.students = Json::array();
    for (auto& [roll, s] : byRoll)
        r.students.push_back(std::move(s));

    r.subjects = Json::array();
    for (auto& s : store.getByIndex("subjects", "by_class", key))
        if (s.is_object())
            r.subjects.push_back(std::move(s));
    std::stable_sort(r.subjects.begin(), r.subjects.end(),
                     [](const Json& a, const Json& b) { return idOf(a) < idOf(b); });

    const Json marks = store.getByIndex("marks", "by_class", key);
    for (const auto& s : r.subjects)
        if (auto sid = recordIdOf(s.value("id", Json())))
            r.marks[*sid] = newestMarksOfSubject(marks, *sid);

    r.activities = Json::array();
    for (auto& a : store.getByIndex("oaSubjects", "by_class", key))
        if (a.is_object())
            r.activities.push_back(std::move(a));
    sortOASubjectsByOrder(r.activities);
    r.activityRecords = newestByStudent(store.getByIndex("otherActivities", "by_class", key));
    const Json workingDays = store.getByIndex("workingDays", "by_class", key);
    r.workingDays = newestByStudent(workingDays);
    r.classLevel = newestWithoutStudent(workingDays);
    return r;
}

std::string ResultClass::className() const {
    return fieldText(classRecord, "name");
}

void keepImagePhotos(RecordStore& store, ResultClass& cls, const std::vector<std::int64_t>& studentIds) {
    const std::set<std::int64_t> wanted(studentIds.begin(), studentIds.end());
    for (auto& s : cls.students) {
        const std::int64_t id = idOf(s);
        // Only requested students with a non-empty photo are checked; unless the stored photo
        // begins with "data:image/", the list's photo is blanked, and other students are left
        // untouched.
        if (!wanted.count(id) || fieldText(s, "photo").empty())
            continue;
        const auto stored = store.studentPhoto(id);
        if (!stored || !stored->starts_with("data:image/"))
            s["photo"] = "";
    }
}

const ResultTerm& requireTerm(std::string_view value) {
    const ResultTerm* term = resultTerm(value);
    // An empty or unknown value both refuse.
    if (!term)
        throw RefusedError("Choose an examination term");
    return *term;
}

Json classResults(const ResultClass& cls, const ResultTerm& term) {
    Json students = Json::array();
    for (const auto& s : cls.students) {
        const std::int64_t id = idOf(s);
        const StudentResult r = computeResult(cls.subjects, cls.marks, id, term);
        const std::string roll = rollNoOf(s);
        const std::string name = fieldText(s, "name");
        students.push_back({{"id", id},
                            {"rollNo", roll},
                            {"name", name},
                            {"label", roll.empty() ? name : roll + ". " + name},
                            {"mainPct", r.mainPct},
                            {"mainGrade", r.mainGrade->grade},
                            {"pass", r.pass}});
    }
    return {{"class", {{"id", cls.id}, {"name", cls.className()}}}, {"students", students}};
}

} // namespace sorvint
