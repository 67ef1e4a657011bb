/*
 * Loads a class's students through the "by_class" index, sorts them by roll number and, when
 * withPhotos is set, replaces each record's photo field with the stored image.
 */
#include "class_students.h"

#include "../common/roll_order.h"

#include <algorithm>

namespace sorvint {

Json classStudentsInRollOrder(RecordStore& store, std::int64_t classId, bool withPhotos) {
    Json students = store.getByIndex("students", "by_class", classId);
    std::stable_sort(students.begin(), students.end(), [](const Json& a, const Json& b) {
        return compareRollNo(rollNoOf(a), rollNoOf(b)) < 0;
    });
    // A record without an integer id keeps its photo field as it is; a student with no stored
    // photo gets empty text.
    if (withPhotos)
        for (auto& s : students)
            if (s.contains("id") && s["id"].is_number_integer())
                s["photo"] = store.studentPhoto(s["id"].get<std::int64_t>()).value_or("");
    return students;
}

} // namespace sorvint
