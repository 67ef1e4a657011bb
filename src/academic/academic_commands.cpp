#include "../api/dispatcher.h"
#include "academic_order.h"
#include "academic_store.h"

namespace sorvint {

void registerAcademicCommands(Dispatcher& d) {
    d.addWrite("saveClassForm",
               [](Engine& e, const Args& a) { return Json(saveClassForm(e.store(), a.object(0, "form"))); });
    d.addWrite("saveSubjectForm", [](Engine& e, const Args& a) {
        return Json(saveSubjectForm(e.store(), a.object(0, "form")));
    });
    d.addWrite("saveOASubjectForm", [](Engine& e, const Args& a) {
        return Json(saveOASubjectForm(e.store(), a.object(0, "form")));
    });
    d.addWrite("deleteSubjectCascade", [](Engine& e, const Args& a) {
        deleteSubjectCascade(e.store(), a.key(0, "subjectId"));
        return Json(nullptr);
    });
    d.addRead("getAllClassesSorted", [](Engine& e, const Args&) {
        Json classes = e.store().getAll("classes");
        sortClasses(classes);
        return classes;
    });
    d.addRead("getAllSubjectsSorted", [](Engine& e, const Args&) {
        Json subjects = e.store().getAll("subjects");
        sortSubjects(subjects, e.store().getAll("classes"));
        return subjects;
    });
    d.addRead("getAllOASubjectsSorted", [](Engine& e, const Args&) {
        Json activities = e.store().getAll("oaSubjects");
        sortOASubjects(activities);
        return activities;
    });
    d.addRead("getSubjectCountsByClass",
              [](Engine& e, const Args&) { return subjectCountsByClass(e.store().getAll("subjects")); });
}

} // namespace sorvint
