#include "../api/dispatcher.h"
#include "../store/risky_steps.h"
#include "academic_order.h"
#include "academic_store.h"

namespace sorvint {

void registerAcademicCommands(Dispatcher& d) {
    // saveClassForm(form) → class id; see academic_store.h
    d.addWrite("saveClassForm",
               [](Engine& e, const Args& a) { return Json(saveClassForm(e.store(), a.object(0, "form"))); });
    // saveSubjectForm(form) → subject id; see academic_store.h
    d.addWrite("saveSubjectForm", [](Engine& e, const Args& a) {
        return Json(saveSubjectForm(e.store(), a.object(0, "form")));
    });
    // saveOASubjectForm(form) → activity id; see academic_store.h
    d.addWrite("saveOASubjectForm", [](Engine& e, const Args& a) {
        return Json(saveOASubjectForm(e.store(), a.object(0, "form")));
    });
    // deleteSubjectCascade(subjectId) → {undo}; see academic_store.h, risky_steps.h
    d.addWrite("deleteSubjectCascade", [](Engine& e, const Args& a) {
        const auto id = a.key(0, "subjectId");
        return Json{{"undo", undoJson(keepDeletion(e.store(), Deletion::Subject, id, e.snapshotsDir(),
                                                   e.now(), [&] { deleteSubjectCascade(e.store(), id); }))}};
    });
    // getAllClassesSorted() → classes by name in text order; see academic_order.h
    d.addRead("getAllClassesSorted", [](Engine& e, const Args&) {
        Json classes = e.store().getAll("classes");
        sortClasses(classes);
        return classes;
    });
    // getAllSubjectsSorted() → subjects by class, kind, name; see academic_order.h
    d.addRead("getAllSubjectsSorted", [](Engine& e, const Args&) {
        Json subjects = e.store().getAll("subjects");
        sortSubjects(subjects, e.store().getAll("classes"));
        return subjects;
    });
    // getAllOASubjectsSorted() → activities in their order; see academic_order.h
    d.addRead("getAllOASubjectsSorted", [](Engine& e, const Args&) {
        Json activities = e.store().getAll("oaSubjects");
        sortOASubjects(activities);
        return activities;
    });
    // getSubjectCountsByClass() → {classId: count}; see academic_order.h
    d.addRead("getSubjectCountsByClass",
              [](Engine& e, const Args&) { return subjectCountsByClass(e.store().getAll("subjects")); });
}

} // namespace sorvint
