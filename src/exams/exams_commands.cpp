#include "../api/dispatcher.h"
#include "activity_entry.h"
#include "marks_entry.h"
#include "marksheet_document.h"
#include "result_class.h"

#include "../common/calendar.h"
#include "../common/record_id.h"
#include "../store/accessors.h"

namespace sorvint {

namespace {

// {format: "landscape" | "portrait", session, today: "2025-08-16", utcOffsetMinutes}
MarksheetOptions marksheetOptions(const Args& a, const Json& o) {
    MarksheetOptions out;
    const Json format = o.value("format", Json("landscape"));
    if (format != "landscape" && format != "portrait")
        a.refuse("format must be landscape or portrait");
    out.portrait = format == "portrait";
    const Json session = o.value("session", Json(""));
    out.session = session.is_string() ? session.get<std::string>() : "";
    const Json today = o.value("today", Json());
    auto day = today.is_string() ? CalendarDay::parse(today.get<std::string>()) : std::nullopt;
    if (!day)
        a.refuse("today must be a date written year-month-day");
    out.today = *day;
    const Json offset = o.value("utcOffsetMinutes", Json(330));
    if (!offset.is_number() || offset.get<double>() < -24 * 60 || offset.get<double>() > 24 * 60)
        a.refuse("utcOffsetMinutes must lie within a day");
    out.utcOffsetMinutes = static_cast<int>(offset.get<double>());
    return out;
}

// The marksheets' students: what is no record id names no student and is passed over (a preview
// with no student chosen asks for none), unlike the lists a write takes.
std::vector<std::int64_t> idList(const Json& list) {
    std::vector<std::int64_t> out;
    for (const auto& v : list)
        if (auto id = recordIdOf(v))
            out.push_back(*id);
    return out;
}

} // namespace

void registerExamsCommands(Dispatcher& d) {
    // getMarksEntryClass(classId) → the class, its subjects and students; see marks_entry.h
    d.addRead("getMarksEntryClass",
              [](Engine& e, const Args& a) { return marksEntryClass(e.store(), a.key(0, "classId")); });
    // getSubjectMarks(classId, subjectId) → the marks grid; see marks_entry.h
    d.addRead("getSubjectMarks", [](Engine& e, const Args& a) {
        return subjectMarks(e.store(), a.key(0, "classId"), a.key(1, "subjectId"));
    });
    // saveExamMarks(classId, subjectId, exam, rows) → what was saved; see marks_entry.h
    d.addWrite("saveExamMarks", [](Engine& e, const Args& a) {
        return saveExamMarks(e.store(), a.key(0, "classId"), a.key(1, "subjectId"), a.text(2, "exam"),
                             a.array(3, "rows"));
    });
    // clearExamMarks(classId, subjectId, exam, studentIds) → what was cleared; see marks_entry.h
    d.addWrite("clearExamMarks", [](Engine& e, const Args& a) {
        return clearExamMarks(e.store(), a.key(0, "classId"), a.key(1, "subjectId"), a.text(2, "exam"),
                              a.array(3, "studentIds"));
    });
    // saveActivityEntries(classId, rows) → what was saved; see activity_entry.h
    d.addWrite("saveActivityEntries", [](Engine& e, const Args& a) {
        return saveActivityEntries(e.store(), a.key(0, "classId"), a.array(1, "rows"));
    });
    // saveWorkingDaysEntries(classId, classLevel, rows) → what was saved; see activity_entry.h
    d.addWrite("saveWorkingDaysEntries", [](Engine& e, const Args& a) {
        return saveWorkingDaysEntries(e.store(), a.key(0, "classId"), a.object(1, "classLevel"),
                                      a.array(2, "rows"));
    });
    // getClassResults(classId, term) → the class's results; see result_class.h
    d.addRead("getClassResults", [](Engine& e, const Args& a) {
        const ResultTerm& term = requireTerm(a.text(1, "term"));
        return classResults(ResultClass::load(e.store(), a.key(0, "classId")), term);
    });
    // getMarksheetDocument(classId, term, studentIds, options) → {html, fileName, pages}; see
    // marksheet_document.h.
    d.addRead("getMarksheetDocument", [](Engine& e, const Args& a) {
        const ResultTerm& term = requireTerm(a.text(1, "term"));
        const std::vector<std::int64_t> ids = idList(a.array(2, "studentIds"));
        const MarksheetOptions options = marksheetOptions(a, a.object(3, "options"));
        ResultClass cls = ResultClass::load(e.store(), a.key(0, "classId"));
        keepImagePhotos(e.store(), cls, ids);
        const MarksheetDocument doc = marksheetDocument(cls, term, ids, loadSchoolInfo(e.store()), options);
        return Json{{"html", doc.html}, {"fileName", doc.fileName}, {"pages", doc.pages}};
    });
    // getResultTerms() → [{value, label}] in the order the page offers them; see result_rules.h.
    d.addRead("getResultTerms", [](Engine&, const Args&) { return resultTermChoices(); });
}

} // namespace sorvint
