/*
 * Settles duplicate per-student records by keeping the one with the highest id. numberField
 * accepts only a JSON number that is a valid record id. keepNewest stores the first record seen
 * for a key and replaces it only with a record whose id is strictly higher. byStudentObject turns
 * the resulting map into a JSON object keyed by the student id written as text.
 */
#include "newest_record.h"

#include "record_id.h"

#include <string>

namespace sorvint {

namespace {

std::optional<std::int64_t> numberField(const Json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_number())
        return std::nullopt;
    // Text such as "3" is not taken here, and neither is 0 or a fraction, so such records have no
    // student.
    return recordIdOf(*it);
}

std::int64_t idOf(const Json& record) {
    // A missing or invalid id counts as 0, so any record with a valid id beats it. Between equal
    // ids, the record seen first stays.
    return numberField(record, "id").value_or(0);
}

void keepNewest(std::map<std::int64_t, Json>& out, std::int64_t studentId, const Json& record) {
    auto [it, added] = out.try_emplace(studentId, record);
    if (!added && idOf(record) > idOf(it->second))
        it->second = record;
}

} // namespace

std::map<std::int64_t, Json> newestByStudent(const Json& records) {
    std::map<std::int64_t, Json> out;
    for (const auto& r : records)
        if (auto sid = r.is_object() ? numberField(r, "studentId") : std::nullopt)
            keepNewest(out, *sid, r);
    return out;
}

std::map<std::int64_t, Json> newestMarksOfSubject(const Json& marks, std::int64_t subjectId) {
    std::map<std::int64_t, Json> out;
    for (const auto& r : marks) {
        // A missing or invalid subjectId yields nothing, and that never equals subjectId, so the
        // record is skipped.
        if (!r.is_object() || numberField(r, "subjectId") != subjectId)
            continue;
        if (auto sid = numberField(r, "studentId"))
            keepNewest(out, *sid, r);
    }
    return out;
}

std::optional<Json> newestWithoutStudent(const Json& records) {
    std::optional<Json> out;
    for (const auto& r : records) {
        if (!r.is_object())
            continue;
        auto it = r.find("studentId");
        // A record counts as having no student only when studentId is missing or null. A studentId
        // holding text or 0 still excludes it.
        if (it != r.end() && !it->is_null())
            continue;
        if (!out || idOf(r) > idOf(*out))
            out = r;
    }
    return out;
}

Json byStudentObject(const std::map<std::int64_t, Json>& records) {
    Json out = Json::object();
    for (const auto& [sid, r] : records)
        out[std::to_string(sid)] = r;
    return out;
}

} // namespace sorvint
