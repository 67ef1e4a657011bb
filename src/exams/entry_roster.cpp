/*
 * Holds what every marks-entry save shares. It loads the class and its current students, walks the
 * rows in order with a writer for each row, and writes a student's record over the newest stored
 * one. Its cell readers turn number, day-count and date cells into stored values, or throw a
 * RowRefused naming the student, the cell and a message. The writers call these readers, so a
 * throw ends the walk at that row.
 */
#include "entry_roster.h"

#include "../common/calendar.h"
#include "../common/errors.h"
#include "../common/form_text.h"
#include "../common/record_id.h"
#include "../store/accessors.h"

namespace sorvint {

ClassRoster ClassRoster::load(RecordStore& store, std::int64_t classId) {
    auto cls = store.get("classes", classId);
    // The save is refused before any row is read, as a RefusedError rather than a stop at a row.
    if (!cls)
        throw RefusedError("This class no longer exists; choose the class again");
    ClassRoster r;
    r.classRecord = std::move(*cls);
    // Students are keyed by record id. A student whose id does not read is left out, so rows
    // naming it land in notInClass.
    for (auto& s : store.getByIndex("students", "by_class", Json(classId)))
        if (auto id = recordIdOf(s.value("id", Json())))
            r.students.emplace(*id, std::move(s));
    return r;
}

const Json* ClassRoster::student(std::int64_t id) const {
    auto it = students.find(id);
    return it == students.end() ? nullptr : &it->second;
}

std::string studentName(const Json& student) {
    auto it = student.find("name");
    // Gives an empty name when it is missing or not text, so refusal messages can still be built.
    return it != student.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json EntryOutcome::json() const {
    return Json{
        {"saved", saved}, {"stoppedAt", stoppedAt ? *stoppedAt : Json(nullptr)}, {"notInClass", notInClass}};
}

Json RowRefused::json() const {
    return Json{{"studentId", studentId}, {"key", key}, {"message", message}};
}

EntryOutcome saveRows(const ClassRoster& roster, const Json& rows, const RowWriter& write) {
    EntryOutcome outcome;
    for (const auto& row : rows) {
        // A row without a readable student id throws RefusedError out of the walk, not a
        // RowRefused.
        const std::int64_t sid = rowStudentId(row);
        const Json* student = roster.student(sid);
        if (!student) {
            outcome.notInClass.push_back(sid);
            continue;
        }
        try {
            if (write(row, sid, *student))
                ++outcome.saved;
        } catch (const RowRefused& r) {
            outcome.stoppedAt = r.json();
            // Rows after the refused one are not looked at, not even to fill notInClass.
            break;
        }
    }
    return outcome;
}

void writeStudentRecord(RecordStore& store, const char* storeName, std::map<std::int64_t, Json>& records,
                        std::int64_t studentId, Json fresh, const Json& fields) {
    auto stored = records.find(studentId);
    // The stored record is the base, so its other fields survive. `fresh` is used only for a
    // student's first record.
    Json record = stored != records.end() ? stored->second : std::move(fresh);
    for (const auto& [key, value] : fields.items())
        record[key] = value;
    // The id that saveRecord answers is put on the record before it is kept, so a first record
    // carries its new id.
    record["id"] = saveRecord(store, storeName, record);
    records[studentId] = std::move(record);
}

std::int64_t rowStudentId(const Json& row) {
    auto id = row.is_object() ? recordIdOf(row.value("studentId", Json())) : std::nullopt;
    if (!id)
        throw RefusedError("Every row must name its student");
    return *id;
}

namespace {

// What a form cell can hold: text, a number, or nothing. A yes/no, a list or an object is no entry
// at all and must never be taken for an empty one, which would erase what is stored.
bool isCellValue(const Json& cell) {
    return cell.is_null() || cell.is_string() || cell.is_number();
}

} // namespace

std::optional<Decimal> readNumberCell(const Json& cell, bool unreadable, const NumberCheck& check) {
    // A yes/no, a list or an object is treated like a cell marked unreadable, so it is refused
    // rather than read as empty.
    if (!isCellValue(cell))
        unreadable = true;
    const std::string text = trimmedText(cell);
    // An empty cell is nothing only when it is not marked unreadable; a blank cell marked
    // unreadable is refused.
    if (!unreadable && (cell.is_null() || text.empty()))
        return std::nullopt;
    const auto d = unreadable ? std::nullopt : decimalOfText(text);
    if (!d)
        throw RowRefused{check.studentId, check.key, check.what + " cannot be read as a number!"};
    if (d->negative)
        throw RowRefused{check.studentId, check.key, check.what + " cannot be less than 0!"};
    // A value equal to the maximum passes: 10 against a maximum of 10 compares to 0.
    if (check.maximum && compareDecimal(*d, *check.maximum) > 0)
        throw RowRefused{check.studentId, check.key, check.overMaximum};
    return d;
}

std::optional<int> readDaysCell(const Json& cell, bool unreadable, std::int64_t studentId,
                                const std::string& key, const std::string& what) {
    const std::string outOfRange =
        what + " must be a whole number of days from 0 to " + std::to_string(kMostDaysInYear) + "!";
    const auto d = readNumberCell(
        cell, unreadable,
        {studentId, key, what, Decimal{false, std::to_string(kMostDaysInYear), ""}, outOfRange});
    if (!d)
        return std::nullopt;
    // A fraction is refused with the same message as a count that is out of range.
    if (!d->fraction.empty())
        throw RowRefused{studentId, key, outOfRange};
    // An empty whole part reads as 0. The value has passed the check against 366, so stoi cannot
    // overflow.
    return d->whole.empty() ? 0 : std::stoi(d->whole);
}

Json readDayCell(const Json& cell, std::int64_t studentId, const std::string& key, const std::string& what) {
    if (!isCellValue(cell))
        throw RowRefused{studentId, key, what + " is not a date!"};
    const std::string text = trimmedText(cell);
    if (cell.is_null() || text.empty())
        return Json(nullptr);
    // A number cell is no date. Only text that CalendarDay::parse accepts is kept, and it is
    // stored as the trimmed text.
    if (!cell.is_string() || !CalendarDay::parse(text))
        throw RowRefused{studentId, key, what + " is not a date!"};
    return Json(text);
}

} // namespace sorvint
