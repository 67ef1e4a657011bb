/*
 * Serves the marks entry page of one class. marksEntryClass gathers sections, ordered subjects
 * with maxima, students in roll order, activities, grades and each student's newest activity and
 * working-days records into one answer. subjectMarks gives one subject and each student's newest
 * marks record of it. saveExamMarks and clearExamMarks change one examination's fields on those
 * newest records inside a store transaction, where they re-read roster, subject and marks, and
 * they answer the marks map they changed. subjectOfClass checks the subject against the class on
 * every call.
 */
#include "marks_entry.h"

#include "../common/activity_order.h"
#include "../common/errors.h"
#include "../common/exams.h"
#include "../common/form_text.h"
#include "../common/newest_record.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"
#include "../common/stored_number.h"
#include "../common/text_order.h"
#include "../store/accessors.h"
#include "activity_entry.h"
#include "entry_roster.h"

#include <algorithm>

namespace sorvint {

namespace {

// Keyed by each examination's key, the subject's maximum read from that examination's maxField,
// given as decimal text.
Json maximaOf(const Json& subject) {
    Json maxima = Json::object();
    for (const auto& exam : kExaminations)
        maxima[exam.key] = storedNumber(subject, exam.maxField).text();
    return maxima;
}

Json sectionsOf(const Json& cls) {
    Json out = Json::array();
    const std::string text = textOnlyField(cls, "sections");
    std::size_t start = 0;
    // Splits the sections text on commas, trimming pieces and dropping empty ones: "A, B,,C" gives
    // ["A","B","C"]. Looping while start is at most the size reads the piece after the last comma,
    // and empty text yields an empty list.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string piece = trimmed(std::string_view(text).substr(start, comma - start));
        if (!piece.empty())
            out.push_back(piece);
        start = comma + 1;
    }
    return out;
}

Json studentsInRollOrder(const ClassRoster& roster) {
    std::vector<const Json*> list;
    for (const auto& [id, s] : roster.students)
        list.push_back(&s);
    // Stable, so students with equal roll numbers keep the order roster.students gives them.
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
        return compareRollNo(rollNoOf(*a), rollNoOf(*b)) < 0;
    });
    Json out = Json::array();
    for (const Json* s : list)
        out.push_back({{"id", s->at("id")},
                       {"name", studentName(*s)},
                       {"rollNo", rollNoOf(*s)},
                       {"section", textOnlyField(*s, "section")},
                       {"photo", textOnlyField(*s, "photo")}});
    return out;
}

Json subjectsInOrder(RecordStore& store, std::int64_t classId) {
    Json subjects = store.getByIndex("subjects", "by_class", Json(classId));
    auto optional = [](const Json& s) { return s.value("type", Json()) == "Optional"; };
    // Every subject whose type is not "Optional" comes before every Optional one; within a group
    // textBefore orders by name, and ties keep the store's order.
    std::stable_sort(subjects.begin(), subjects.end(), [&](const Json& a, const Json& b) {
        if (optional(a) != optional(b))
            return !optional(a);
        return textBefore(textOnlyField(a, "name"), textOnlyField(b, "name"));
    });
    Json out = Json::array();
    for (const auto& s : subjects)
        out.push_back({{"id", s.value("id", Json())},
                       {"name", textOnlyField(s, "name")},
                       {"type", textOnlyField(s, "type")},
                       {"maxima", maximaOf(s)}});
    return out;
}

Json activityGrades() {
    Json out = Json::array();
    for (const char* g : kActivityGrades)
        out.push_back(g);
    return out;
}

Json activitiesInOrder(RecordStore& store, std::int64_t classId) {
    Json activities = store.getByIndex("oaSubjects", "by_class", Json(classId));
    sortOASubjects(activities);
    Json out = Json::array();
    for (const auto& a : activities) {
        auto id = recordIdOf(a.value("id", Json()));
        // Skipped because its column key "act_<id>" is built from the id.
        if (!id)
            continue;
        // Any type other than "marks" is answered as "grade", and only marks activities carry a
        // maximum; grade ones get null.
        const bool marks = a.value("type", Json()) == "marks";
        out.push_back({{"key", "act_" + std::to_string(*id)},
                       {"id", *id},
                       {"name", textOnlyField(a, "name")},
                       {"type", marks ? "marks" : "grade"},
                       {"max", marks ? Json(storedNumber(a, "max").text()) : Json(nullptr)}});
    }
    return out;
}

const Examination& examination(const std::string& key) {
    for (const auto& e : kExaminations)
        if (key == e.key)
            return e;
    // Unknown keys are refused here, before saveExamMarks or clearExamMarks opens a transaction.
    throw RefusedError("Unknown examination: " + key);
}

// The subject as stored now, which must still belong to the class.
Json subjectOfClass(RecordStore& store, std::int64_t classId, std::int64_t subjectId) {
    auto subject = store.get("subjects", subjectId);
    // Refuses both a subject that is gone and one whose classId no longer matches this class.
    if (!subject || recordIdOf(subject->value("classId", Json())) != classId)
        throw RefusedError("This subject no longer exists in this class; choose the subject again");
    return *subject;
}

std::map<std::int64_t, Json> storedMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId) {
    // Per student id, the newest record of this subject among all the class's marks; save and
    // clear edit this map and answer it.
    return newestMarksOfSubject(store.getByIndex("marks", "by_class", Json(classId)), subjectId);
}

} // namespace

Json marksEntryClass(RecordStore& store, std::int64_t classId) {
    const ClassRoster roster = ClassRoster::load(store, classId);
    // Read once: the record without a student becomes classLevel, the rest are reduced to each
    // student's newest.
    const Json workingDays = store.getByIndex("workingDays", "by_class", Json(classId));
    const auto classLevel = newestWithoutStudent(workingDays);
    return Json{{"class", {{"id", classId}, {"name", textOnlyField(roster.classRecord, "name")}}},
                {"sections", sectionsOf(roster.classRecord)},
                {"subjects", subjectsInOrder(store, classId)},
                {"students", studentsInRollOrder(roster)},
                {"activities", activitiesInOrder(store, classId)},
                {"grades", activityGrades()},
                {"activityRecords", byStudentObject(newestByStudent(
                                        store.getByIndex("otherActivities", "by_class", Json(classId))))},
                {"workingDays",
                 {{"classLevel", classLevel ? *classLevel : Json(nullptr)},
                  {"students", byStudentObject(newestByStudent(workingDays))}}}};
}

Json subjectMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId) {
    const Json subject = subjectOfClass(store, classId, subjectId);
    return Json{{"subject", subject},
                {"maxima", maximaOf(subject)},
                {"marks", byStudentObject(storedMarks(store, classId, subjectId))}};
}

Json saveExamMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId, const std::string& exam,
                   const Json& rows) {
    const Examination& e = examination(exam);
    const std::string absentKey = exam + "_ab";
    if (!rows.is_array())
        throw RefusedError("The rows must be a list");
    return store.transaction([&] {
        // Everything rows are checked against is read inside the transaction, so it reflects the
        // store at save time.
        const ClassRoster roster = ClassRoster::load(store, classId);
        const Json subject = subjectOfClass(store, classId, subjectId);
        const Decimal maximum = storedNumber(subject, e.maxField);
        auto marks = storedMarks(store, classId, subjectId);
        const EntryOutcome outcome =
            saveRows(roster, rows, [&](const Json& row, std::int64_t sid, const Json& student) {
                // "keep" only skips a student who already has a stored record; with none, the row
                // is read and written like any other, creating a record.
                if (row.value("keep", false) == true && marks.count(sid))
                    return true;
                // An absent row stores a null mark with the absence flag; only rows not absent
                // have their mark cell read.
                const bool absent = row.value("absent", false) == true;
                Json mark(nullptr);
                if (!absent) {
                    const std::string name = studentName(student);
                    // Given the cell, whether it held unreadable text, a label, this examination's
                    // maximum and the message for a mark above it; when no value comes back the
                    // mark stays null.
                    const auto d =
                        readNumberCell(row.value("mark", Json()), row.value("unreadable", false) == true,
                                       {sid, exam, name + "'s marks", maximum,
                                        name + "'s marks exceeds maximum marks (" + maximum.text() + ")!"});
                    if (d)
                        mark = d->json();
                }
                // Only this examination's mark and its "_ab" flag are written, on the newest
                // record in marks or a new one carrying student, subject and class ids; the answer
                // is built from this same map.
                writeStudentRecord(store, "marks", marks, sid,
                                   {{"studentId", sid}, {"subjectId", subjectId}, {"classId", classId}},
                                   {{exam, mark}, {absentKey, absent}});
                return true;
            });
        Json out = outcome.json();
        out["marks"] = byStudentObject(marks);
        return out;
    });
}

Json clearExamMarks(RecordStore& store, std::int64_t classId, std::int64_t subjectId, const std::string& exam,
                    const Json& studentIds) {
    // Called only for its refusal of an unknown key.
    examination(exam);
    if (!studentIds.is_array())
        throw RefusedError("The students must be a list");
    return store.transaction([&] {
        // Both calls are made only so a missing class, or a subject no longer in it, refuses the
        // clear.
        ClassRoster::load(store, classId);
        subjectOfClass(store, classId, subjectId);
        auto marks = storedMarks(store, classId, subjectId);
        int cleared = 0;
        for (const auto& id : studentIds) {
            auto sid = recordIdOf(id);
            // Unreadable ids and students with no stored record are skipped, so no record is
            // created; a duplicate id is written and counted again, so [5, 5] gives cleared 2.
            auto stored = sid ? marks.find(*sid) : marks.end();
            if (stored == marks.end())
                continue;
            // The other examinations on the record are left as stored.
            stored->second[exam] = nullptr;
            stored->second[exam + "_ab"] = false;
            saveRecord(store, "marks", stored->second);
            ++cleared;
        }
        return Json{{"cleared", cleared}, {"marks", byStudentObject(marks)}};
    });
}

} // namespace sorvint
