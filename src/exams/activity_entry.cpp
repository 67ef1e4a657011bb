/*
 * Saves one class's activity columns and its working-days form, each inside one store transaction.
 * Both load the class roster afresh and read each cell through the shared readers, which throw
 * RowRefused. They hand the rows to saveRows, which writes them in order and stops at the first
 * refusal. Activity keys are checked against the class's current activities before any row is
 * written. The working-days save writes the class-level record first and the student rows after
 * it. Each save answers its outcome together with the records as written.
 */
#include "activity_entry.h"

#include "../common/activity_order.h"
#include "../common/errors.h"
#include "../common/form_limits.h"
#include "../common/form_text.h"
#include "../common/newest_record.h"
#include "../common/record_id.h"
#include "../common/stored_number.h"
#include "../store/accessors.h"
#include "entry_roster.h"

#include <algorithm>
#include <map>

namespace sorvint {

// A grade is matched exactly after trimming, so "a+" or "A +" is refused.
const char* const kActivityGrades[7] = {"A+", "A", "B+", "B", "C", "D", "E"};

namespace {

// One activity column: its name for messages, whether it takes marks rather than a grade, and its
// maximum (0 when the record holds none that reads as a number).
struct Activity {
    std::string name;
    bool marks = false;
    Decimal max;
};

// The class's activities as stored now, in column order.
std::vector<std::pair<std::string, Activity>> activitiesOf(RecordStore& store, std::int64_t classId) {
    Json list = store.getByIndex("oaSubjects", "by_class", Json(classId));
    sortOASubjects(list);
    std::vector<std::pair<std::string, Activity>> out;
    for (const auto& a : list) {
        // An activity without a readable id has no key the page could send, so it is skipped.
        auto id = recordIdOf(a.value("id", Json()));
        if (!id)
            continue;
        const auto name = a.find("name");
        // The key matches the page's "act_<id>" cell keys; a name that is missing or not text
        // becomes empty.
        out.emplace_back("act_" + std::to_string(*id),
                         Activity{name != a.end() && name->is_string() ? name->get<std::string>() : "",
                                  a.value("type", Json()) == "marks", storedNumber(a, "max")});
    }
    return out;
}

// Whether a key sent by the page names one of the class's current activities.
bool hasActivity(const std::vector<std::pair<std::string, Activity>>& activities, const std::string& key) {
    return std::any_of(activities.begin(), activities.end(), [&](const auto& a) { return a.first == key; });
}

// Whether the key is in a list such as "unreadable"; anything that is not an array lists nothing.
bool listed(const Json& list, const std::string& key) {
    return list.is_array() && std::find(list.begin(), list.end(), Json(key)) != list.end();
}

// Gives null for a non-object or a missing member, so a malformed row reads as empty instead of
// throwing from value().
Json field(const Json& object, const char* name) {
    return object.is_object() ? object.value(name, Json()) : Json();
}

// Turns one activity cell into what is stored: a mark as a decimal's JSON, a grade as its text, or
// null for an empty cell. Anything else throws RowRefused naming the student and the activity.
Json readActivityCell(const Json& cell, bool unreadable, std::int64_t sid, const std::string& key,
                      const std::string& name, const Activity& a) {
    // Marks are checked against the activity's maximum; with max 10 a cell of "12" is refused with
    // "... exceeds maximum (10)!".
    if (a.marks) {
        const std::string what = name + "'s marks in " + a.name;
        const auto d = readNumberCell(
            cell, unreadable, {sid, key, what, a.max, what + " exceeds maximum (" + a.max.text() + ")!"});
        return d ? d->json() : Json(nullptr);
    }
    const std::string text = trimmedText(cell);
    // Only null or blank text is an empty grade. A number cell is not empty and matches no grade,
    // so it reaches the refusal below.
    if (cell.is_null() || (cell.is_string() && text.empty()))
        return Json(nullptr);
    for (const char* g : kActivityGrades)
        if (cell.is_string() && text == g)
            return Json(text);
    throw RowRefused{sid, key, name + "'s grade in " + a.name + " must be one of A+, A, B+, B, C, D, E!"};
}

// What "Promoted To" holds: a class name as the marksheet prints it.
constexpr std::size_t kMaxPromotedToLength = 40;

// Refuses a cell that is not text, and text longer than the limit counted in characters. Student
// id 0 in the refusal marks a class-level cell.
std::string readPromotedTo(const Json& cell) {
    if (!cell.is_null() && !cell.is_string())
        throw RowRefused{0, "promotedTo", "Promoted To must be text!"};
    const std::string text = trimmedText(cell);
    if (characterCount(text) > kMaxPromotedToLength)
        throw RowRefused{0, "promotedTo", tooLongMessage("Promoted To", kMaxPromotedToLength)};
    return text;
}

} // namespace

Json saveActivityEntries(RecordStore& store, std::int64_t classId, const Json& rows) {
    if (!rows.is_array())
        throw RefusedError("The rows must be a list");
    // The roster, the activities and the stored records are read inside the same transaction the
    // rows are written in.
    return store.transaction([&] {
        const ClassRoster roster = ClassRoster::load(store, classId);
        const auto activities = activitiesOf(store, classId);
        // Every key of every row is checked before anything is written. A key for an activity
        // added or removed since the page loaded refuses the whole save, instead of stopping at
        // one row.
        for (const auto& row : rows)
            if (const Json values = field(row, "values"); values.is_object())
                for (const auto& [key, v] : values.items())
                    if (!hasActivity(activities, key))
                        throw RefusedError(
                            "The activities of this class have changed; choose the class again");
        // Holds the newest record per student. writeStudentRecord updates this map, so the answer
        // shows the records as written.
        auto records = newestByStudent(store.getByIndex("otherActivities", "by_class", Json(classId)));
        const EntryOutcome outcome =
            saveRows(roster, rows, [&](const Json& row, std::int64_t sid, const Json& student) {
                const Json values = field(row, "values");
                const Json unreadable = field(row, "unreadable");
                Json given = Json::object();
                bool hasData = false;
                // Checked in the order of the columns, so the first refused cell is the one named.
                for (const auto& [key, a] : activities) {
                    // A key left out of the row keeps its stored value, since only the given keys
                    // are laid over the record.
                    if (!values.is_object() || !values.contains(key))
                        continue;
                    given[key] = readActivityCell(values[key], listed(unreadable, key), sid, key,
                                                  studentName(student), a);
                    // Only a non-null value counts. A row of blanks for a student with no record
                    // writes nothing, and the writer answers false, so it is not counted as saved.
                    hasData = hasData || !given[key].is_null();
                }
                if (!records.count(sid) && !hasData)
                    return false;
                writeStudentRecord(store, "otherActivities", records, sid,
                                   {{"studentId", sid}, {"classId", classId}}, given);
                return true;
            });
        Json out = outcome.json();
        out["records"] = byStudentObject(records);
        return out;
    });
}

Json saveWorkingDaysEntries(RecordStore& store, std::int64_t classId, const Json& classLevel,
                            const Json& rows) {
    if (!rows.is_array())
        throw RefusedError("The rows must be a list");
    return store.transaction([&] {
        const ClassRoster roster = ClassRoster::load(store, classId);
        const Json stored = store.getByIndex("workingDays", "by_class", Json(classId));
        const Json classUnreadable = field(classLevel, "unreadable");
        // The stored class-level record is the base, so any field not set below keeps its stored
        // value.
        Json level = newestWithoutStudent(stored).value_or(Json::object());
        std::optional<int> total;
        // All class-level cells are read before anything is saved. A refusal in any of them
        // answers the stored state unchanged, with student id 0 in stoppedAt.
        try {
            total = readDaysCell(field(classLevel, "totalWorkingDays"),
                                 listed(classUnreadable, "totalWorkingDays"), 0, "totalWorkingDays",
                                 "Total Working Days");
            const std::string promoted = readPromotedTo(field(classLevel, "promotedTo"));
            level["classId"] = classId;
            level["studentId"] = nullptr;
            level["totalWorkingDays"] = total ? Json(*total) : Json(nullptr);
            level["promotedTo"] = promoted.empty() ? Json(nullptr) : Json(promoted);
            level["resultDate"] =
                readDayCell(field(classLevel, "resultDate"), 0, "resultDate", "Result Date (Class)");
        } catch (const RowRefused& r) {
            // Nothing is written: the class-level details come first.
            EntryOutcome outcome;
            outcome.stoppedAt = r.json();
            Json out = outcome.json();
            out["classLevel"] = newestWithoutStudent(stored).value_or(Json(nullptr));
            out["records"] = byStudentObject(newestByStudent(stored));
            return out;
        }
        // Saved before any row, so the class-level record stays written even when a later row is
        // refused.
        level["id"] = saveRecord(store, "workingDays", level);

        auto records = newestByStudent(stored);
        const EntryOutcome outcome =
            saveRows(roster, rows, [&](const Json& row, std::int64_t sid, const Json& student) {
                const std::string name = studentName(student);
                const auto d = readDaysCell(row.value("totalPresent", Json()),
                                            listed(row.value("unreadable", Json()), "totalPresent"), sid,
                                            "totalPresent", name + "'s Total Present");
                // With a total of 200, a Total Present of 201 is refused. When either count is
                // empty, no comparison is made.
                if (d && total && *d > *total)
                    throw RowRefused{sid, "totalPresent",
                                     name + "'s Total Present cannot be more than the Total Working Days (" +
                                         std::to_string(*total) + ")!"};
                const Json day =
                    readDayCell(row.value("resultDate", Json()), sid, "resultDate", name + "'s Result Date");
                // Every row of a student in the class is written and counted. Empty cells are
                // stored as null, so they clear the stored values.
                writeStudentRecord(store, "workingDays", records, sid,
                                   {{"studentId", sid}, {"classId", classId}},
                                   {{"totalPresent", d ? Json(*d) : Json(nullptr)}, {"resultDate", day}});
                return true;
            });
        Json out = outcome.json();
        out["classLevel"] = level;
        out["records"] = byStudentObject(records);
        return out;
    });
}

} // namespace sorvint
