/*
 * Reports, undoes, and records student imports. lastStudentImport counts the records of the change
 * held in the import undo slot. undoLastStudentImport fetches that change for the given import id
 * and refuses it in several cases: when one of its records has changed since, when another store
 * points to a student it added, or when a class it created now holds other students or set-up.
 * Only after all those checks does it put the change back. importStudentsKept takes a snapshot,
 * then runs importStudents inside keepRecordsAction so that the whole import becomes one undoable
 * action.
 */
#include "student_import.h"

#include "../common/errors.h"
#include "../common/field_text.h"
#include "../common/iso_moment.h"
#include "../common/json_depth.h"
#include "../common/record_id.h"
#include "../store/risky_steps.h"
#include "../store/undo_change.h"

#include <map>

// What the last import did while it can be undone, and its undo; the import itself is in
// student_import.cpp.
namespace sorvint {

Json lastStudentImport(RecordStore& store) {
    return store.readTransaction([&]() -> Json {
        auto undo = undoChange(store, UndoSlot::Import);
        if (!undo)
            return nullptr;
        // A record in the classes store is a class the import created. Any other record with a
        // before state was written over, and one without a before state was added. For example,
        // three new students, one overwritten student and one new class give {added 3, updated 1,
        // classes 1}.
        std::size_t added = 0, updated = 0, classes = 0;
        for (const auto& r : undo->records) {
            if (r.store == "classes")
                ++classes;
            else
                ++(r.before ? updated : added);
        }
        return Json{
            {"importId", undo->historyId}, {"added", added}, {"updated", updated}, {"classes", classes}};
    });
}

Json undoLastStudentImport(RecordStore& store, std::int64_t importId) {
    return store.transaction([&] {
        const std::string lead = "The import cannot be undone: ";
        const UndoChange undo = undoChangeToTakeBack(store, UndoSlot::Import, importId, "import");

        // Names are taken from each record's after state and keyed by record id, so the refusals
        // below can name the student or class. A record with no after state is read as an empty
        // object.
        std::map<std::int64_t, std::string> addedNames, classNames;
        std::size_t restored = 0;
        for (const auto& r : undo.records) {
            const Json now = r.after ? parseJsonText(*r.after) : Json::object();
            if (r.store == "classes")
                classNames[r.id] = fieldAsWritten(now, "name");
            else if (!r.before)
                addedNames[r.id] = fieldAsWritten(now, "name");
            else
                ++restored;
        }
        // A changed class is named from classNames gathered above. A changed student is named from
        // the name in the after state that firstChangedSince returns.
        if (auto changed = firstChangedSince(store, undo)) {
            if (changed->store == "classes")
                throw RefusedError(lead + "class " + classNames[changed->id] + " has been changed since");
            const Json was = parseJsonText(*changed->after);
            throw RefusedError(lead + "the record of " + fieldAsWritten(was, "name") +
                               " has been changed since");
        }
        // Records that hang on an added student would be left without one.
        const std::pair<const char*, const char*> hanging[] = {
            {"marks", "marks have been entered"},
            {"feePayments", "fees have been collected"},
            {"studentTransport", "transport has been assigned"},
            {"transportPayments", "transport fees have been collected"},
            {"workingDays", "working days have been entered"},
            {"otherActivities", "activity grades have been entered"}};
        // Only the studentId field of each record is read. The first record that points to a
        // student this import added refuses the undo, because that student would be removed.
        // Overwritten students are not checked here, since they stay in the register after the
        // undo.
        for (const auto& [name, what] : hanging)
            for (const auto& r : store.getAllFields(name, {"studentId"}))
                if (auto sid = recordIdOf(r.value("studentId", Json())); sid && addedNames.count(*sid))
                    throw RefusedError(lead + what + " for " + addedNames[*sid] + " since");
        // Each created class is removed by the undo. So a student in it whom this import did not
        // add, or any subjects, fees or oaSubjects rows for it, would be left pointing at a class
        // that no longer exists.
        for (const auto& [id, name] : classNames) {
            for (const auto& s : store.getByIndex("students", "by_class", Json(id)))
                if (!addedNames.count(s.at("id").get<std::int64_t>()))
                    throw RefusedError(lead + fieldAsWritten(s, "name") + " has been put in class " + name +
                                       " since");
            for (const char* setUp : {"subjects", "fees", "oaSubjects"})
                if (!store.getByIndex(setUp, "by_class", Json(id)).empty())
                    throw RefusedError(lead + "class " + name + " has been set up since");
        }
        // Every check above only reads, so any refusal leaves nothing written. The change is put
        // back only after all of them pass.
        putBackUndoChange(store, undo, UndoSlot::Import);
        // removed counts the added students, restored counts the overwritten ones and classes
        // counts the created classes.
        return Json{{"removed", addedNames.size()}, {"restored", restored}, {"classes", classNames.size()}};
    });
}

Json importStudentsKept(RecordStore& store, std::string_view csv, const ImportChoice& choice,
                        std::optional<CalendarDay> today, std::chrono::system_clock::time_point at,
                        const std::string& snapshotsDir, const ImportProgress& progress) {
    snapshotBefore(store, snapshotsDir, "Before import of students", at);
    Json answer;
    // The same moment stamps both the kept action and the import's own records.
    const auto undo = keepRecordsAction(
        store, "Import of students", isoMoment(at),
        [&] { answer = importStudents(store, csv, choice, today, isoMoment(at), progress); },
        ActionKind::Import);
    // The import's answer keeps its own fields and gains only the description of the kept action.
    answer["undo"] = undoJson(undo);
    return answer;
}

} // namespace sorvint
