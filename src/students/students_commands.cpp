#include "../api/dispatcher.h"
#include "../common/iso_moment.h"
#include "../common/record_id.h"
#include "../store/accessors.h"
#include "../store/jobs.h"
#include "../store/record_store.h"
#include "admission_form.h"
#include "id_cards.h"
#include "permission_letters.h"
#include "promotion.h"
#include "student_csv.h"
#include "student_import.h"
#include "student_record.h"
#include "student_register.h"

#include <sqlite3.h>

namespace sorvint {

void registerStudentsCommands(Dispatcher& d) {
    // saveRegistration(data, today) → the student's id; see student_record.h. Adds a student, or updates one
    // keeping the fields the form lacks. today is the page's calendar day (year-month-day), against which the
    // date of birth is checked; the engine never takes it from the clock.
    d.addWrite("saveRegistration", [](Engine& e, const Args& a) {
        const std::optional<CalendarDay> today = a.has(1) ? std::optional(a.day(1, "today")) : std::nullopt;
        return Json(saveStudentRegistration(e.store(), a.object(0, "data"), e.now(), today));
    });
    // The form takes its limits and choices from the same rules the save checks.
    // studentFormRules() → [{name, label, maxLength, required, choices}]; see student_record.h
    d.addRead("studentFormRules", [](Engine&, const Args&) {
        Json rules = Json::array();
        for (const auto& f : studentFormFields())
            rules.push_back({{"name", f.name},
                             {"label", f.label},
                             {"maxLength", f.maxLength},
                             {"required", f.required},
                             {"choices", f.choices}});
        return rules;
    });
    // getStudentRegister() → the register's rows; see student_register.h
    d.addRead("getStudentRegister", [](Engine& e, const Args&) { return studentRegister(e.store()); });
    // The page only starts the download of what it is given; it names its zone for the dates.
    // exportStudentsCsv(utcOffsetMinutes) → {fileName, text}; see student_csv.h
    d.addRead("exportStudentsCsv", [](Engine& e, const Args& a) {
        return Json{{"fileName", studentRegisterCsvName(e.now())},
                    {"text", studentRegisterCsv(e.store(), a.utcOffsetMinutes(0))}};
    });
    // The blank admission form on the chosen background (white when none is named), headed with the
    // school profile as it stands now.
    // getAdmissionFormDocument(background) → {html, fileName}; see admission_form.h
    d.addRead("getAdmissionFormDocument", [](Engine& e, const Args& a) {
        const std::string background = a.has(0) ? a.text(0, "background") : "#ffffff";
        const PrintedDocument doc = admissionFormDocument(loadSchoolInfo(e.store()), background);
        return Json{{"html", doc.html}, {"fileName", doc.fileName}};
    });

    // Promotion: a job on its own connection, so the page can follow it; undo of the last one.
    const char* file = sqlite3_db_filename(d.engine().store().handle(), "main");
    const std::string dbPath = file ? file : "";
    auto jobs = std::make_shared<Jobs>("promotion", Jobs::Tells::Count);
    // getPromotionClass(classId) → the class and its students; see promotion.h
    d.addRead("getPromotionClass",
              [](Engine& e, const Args& a) { return promotionClass(e.store(), a.key(0, "classId")); });
    // promoteStudents(fromClassId, toClassId, studentIds, session) → {jobId}; the job's result carries
    // {undo}; see promotion.h
    d.addWrite("promoteStudents", [jobs, dbPath](Engine& e, const Args& a) {
        e.store().requireWritable(); // the job writes through a connection of its own
        PromotionRequest request{a.key(0, "fromClassId"), a.key(1, "toClassId"), a.keys(2, "studentIds"), {}};
        request.session = a.has(3) ? a.text(3, "session") : std::string();
        checkPromotion(e.store(), request);
        return Json{{"jobId", jobs->start({"promotion", "", true, nullptr, nullptr},
                                          [dbPath, request = std::move(request), at = e.now(),
                                           snapshots = e.snapshotsDir()](Jobs::Report& report) {
                                              RecordStore store(dbPath);
                                              return promoteStudentsKept(store, request, at, snapshots,
                                                                         report.progress());
                                          })}};
    });
    // promotionStatus(jobId, seen) → the job's state; see jobs.h. Answers as soon as more than
    // `seen` students are done, or the job has ended, or a second has passed.
    d.addRead("promotionStatus", [jobs](Engine&, const Args& a) {
        const auto seen = a.has(1) ? a.whole(1, "seen", 0, kMaxRecordId) : 0;
        return jobs->status(a.text(0, "jobId"), static_cast<std::size_t>(seen));
    });
    // Import of students from a CSV file: the preview writes nothing; the import is a job like a
    // promotion; the last import can be undone until the next one.
    auto imports = std::make_shared<Jobs>("import", Jobs::Tells::Count);
    auto todayOf = [](const Args& a, std::size_t i) {
        return a.has(i) ? std::optional(a.day(i, "today")) : std::nullopt;
    };
    // previewStudentImport(text, choice, today) → the rows as they would be imported; see student_import.h
    d.addRead("previewStudentImport", [todayOf](Engine& e, const Args& a) {
        const ImportChoice choice = importChoiceOf(a.has(1) ? a.object(1, "choice") : Json::object());
        return previewStudentImport(e.store(), a.text(0, "text"), choice, todayOf(a, 2));
    });
    // importStudents(text, choice, today) → {jobId}; the job's result carries {undo}; see student_import.h
    d.addWrite("importStudents", [imports, todayOf, dbPath](Engine& e, const Args& a) {
        e.store().requireWritable();
        ImportChoice choice = importChoiceOf(a.object(1, "choice"));
        return Json{{"jobId", imports->start({"import", "", true, nullptr, nullptr},
                                             [dbPath, text = a.text(0, "text"), choice = std::move(choice),
                                              today = todayOf(a, 2), at = e.now(),
                                              snapshots = e.snapshotsDir()](Jobs::Report& report) {
                                                 RecordStore store(dbPath);
                                                 return importStudentsKept(store, text, choice, today, at,
                                                                           snapshots, report.progress());
                                             })}};
    });
    // importStatus(jobId, seen) → the job's state, as promotionStatus; see jobs.h
    d.addRead("importStatus", [imports](Engine&, const Args& a) {
        const auto seen = a.has(1) ? a.whole(1, "seen", 0, kMaxRecordId) : 0;
        return imports->status(a.text(0, "jobId"), static_cast<std::size_t>(seen));
    });
    // getLastImport() → the import that can be undone, or null; see student_import.h
    d.addRead("getLastImport", [](Engine& e, const Args&) { return lastStudentImport(e.store()); });
    // undoLastImport(importId) → what was undone; see student_import.h
    d.addWrite("undoLastImport", [](Engine& e, const Args& a) {
        return undoLastStudentImport(e.store(), a.key(0, "importId"));
    });
    // getPromotionHistory() → the history as shown; see promotion.h
    d.addRead("getPromotionHistory", [](Engine& e, const Args&) { return promotionHistoryView(e.store()); });
    // undoLastPromotion(historyId) → what was undone; see promotion.h
    d.addWrite("undoLastPromotion",
               [](Engine& e, const Args& a) { return undoLastPromotion(e.store(), a.key(0, "historyId")); });
    // The identity cards of a class as one print sheet, photos and all; count is the number of
    // cards (0 for a class without students).
    // getIdCardsDocument(classId, options) → {html, fileName, count}; see id_cards.h
    d.addRead("getIdCardsDocument", [](Engine& e, const Args& a) {
        const IdCardChoice choice = idCardChoice(a.has(1) ? a.object(1, "options") : Json::object());
        const IdCardsDocument doc = idCardsDocument(e.store(), a.key(0, "classId"), choice);
        return Json{{"html", doc.document.html},
                    {"fileName", doc.document.fileName},
                    {"count", doc.count},
                    {"columns", doc.grid.columns},
                    {"rows", doc.grid.rows}};
    });
    // getLetterStudents(classId) → the class's students; see permission_letters.h
    d.addRead("getLetterStudents",
              [](Engine& e, const Args& a) { return letterRoster(e.store(), a.key(0, "classId")); });
    // The letters of the given students of a class; entries is the number of timetable rows kept.
    // getPermissionLetters(classId, studentIds, options) → {html, letters, entries}; see permission_letters.h
    d.addRead("getPermissionLetters", [](Engine& e, const Args& a) {
        const LetterChoice choice = letterChoice(a.object(2, "options"));
        const PermissionLetters out =
            permissionLetters(e.store(), a.key(0, "classId"), a.array(1, "studentIds"), choice);
        return Json{{"html", out.document.html},
                    {"fileName", out.document.fileName},
                    {"letters", out.letters},
                    {"entries", out.entries}};
    });
    // admissionFileName(schoolName) → the admission form's download name; see admission_form.h
    d.addRead("admissionFileName",
              [](Engine&, const Args& a) { return Json(admissionFileName(a.text(0, "schoolName"))); });
}

} // namespace sorvint
