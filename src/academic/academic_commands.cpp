#include "../api/dispatcher.h"
#include "academic_order.h"
#include "academic_store.h"

namespace sorvint {

void registerAcademicCommands(Dispatcher& d) {
    d.add("saveClassForm",
          [](Engine& e, const Args& a) { return Json(saveClassForm(e.store(), a.object(0, "form"))); });
    d.add("saveSubjectForm",
          [](Engine& e, const Args& a) { return Json(saveSubjectForm(e.store(), a.object(0, "form"))); });
    d.add("saveOASubjectForm",
          [](Engine& e, const Args& a) { return Json(saveOASubjectForm(e.store(), a.object(0, "form"))); });
    d.add("deleteSubjectCascade", [](Engine& e, const Args& a) {
        deleteSubjectCascade(e.store(), a.key(0, "subjectId"));
        return Json(nullptr);
    });
    d.add("getAllClassesSorted", [](Engine& e, const Args&) {
        Json classes = e.store().getAll("classes");
        sortClasses(classes);
        return classes;
    });
    d.add("getAllSubjectsSorted", [](Engine& e, const Args&) {
        Json subjects = e.store().getAll("subjects");
        sortSubjects(subjects, e.store().getAll("classes"));
        return subjects;
    });
    d.add("getAllOASubjectsSorted", [](Engine& e, const Args&) {
        Json activities = e.store().getAll("oaSubjects");
        sortOASubjects(activities);
        return activities;
    });
    d.add("getSubjectCountsByClass",
          [](Engine& e, const Args&) { return subjectCountsByClass(e.store().getAll("subjects")); });
}

} // namespace sorvint
