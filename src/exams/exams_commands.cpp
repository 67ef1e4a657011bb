#include "../api/dispatcher.h"
#include "activity_entry.h"
#include "marks_entry.h"

namespace sorvint {

void registerExamsCommands(Dispatcher& d) {
    d.add("getMarksEntryClass",
          [](Engine& e, const Args& a) { return marksEntryClass(e.store(), a.key(0, "classId")); });
    d.add("getSubjectMarks", [](Engine& e, const Args& a) {
        return subjectMarks(e.store(), a.key(0, "classId"), a.key(1, "subjectId"));
    });
    d.add("saveExamMarks", [](Engine& e, const Args& a) {
        return saveExamMarks(e.store(), a.key(0, "classId"), a.key(1, "subjectId"), a.text(2, "exam"),
                             a.array(3, "rows"));
    });
    d.add("clearExamMarks", [](Engine& e, const Args& a) {
        return clearExamMarks(e.store(), a.key(0, "classId"), a.key(1, "subjectId"), a.text(2, "exam"),
                              a.array(3, "studentIds"));
    });
    d.add("saveActivityEntries", [](Engine& e, const Args& a) {
        return saveActivityEntries(e.store(), a.key(0, "classId"), a.array(1, "rows"));
    });
    d.add("saveWorkingDaysEntries", [](Engine& e, const Args& a) {
        return saveWorkingDaysEntries(e.store(), a.key(0, "classId"), a.object(1, "classLevel"),
                                      a.array(2, "rows"));
    });
}

} // namespace sorvint
