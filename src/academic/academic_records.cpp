/*
 * Turns raw form objects into class, subject and activity records, and checks whether those
 * records may be saved. The normalisers do not throw on odd input: field() yields a null for a
 * missing field or a non-object form, and the helpers turn whatever arrives into the stored shape.
 * The validators rely on that shape: validateSubject reads every examination maximum with at(),
 * and validateOASubject reads max for a marks activity. So each validator must run on its own
 * normaliser's output, as the store's saves do.
 */
#include "academic_records.h"

#include "../common/errors.h"
#include "../common/exams.h"
#include "../common/form_text.h"
#include "../common/record_id.h"
#include "../store/record_store.h"

#include <charconv>
#include <cmath>

namespace sorvint {

namespace {

// Whole numbers are stored as whole numbers, so the record reads 10 and not 10.0.
Json numberJson(double d) {
    // Only whole values within the record-id range become integers: 10.0 is stored as 10 and 12.5
    // stays a double. A whole value beyond kMaxRecordId also stays a double, so the cast cannot
    // overflow.
    if (d == std::floor(d) && std::fabs(d) <= static_cast<double>(kMaxRecordId))
        return Json(static_cast<std::int64_t>(d));
    return Json(d);
}

const Json& field(const Json& form, const char* name) {
    // A static null returned by reference, so callers may keep the reference after the call;
    // nothing writes to it.
    static const Json missing;
    if (!form.is_object())
        return missing;
    auto it = form.find(name);
    return it == form.end() ? missing : *it;
}

void copyId(const Json& form, Json& record) {
    // The id is set only when recordKeyOf accepts the form's id, so a form without a valid one
    // yields a record without an id, which storedForEdit treats as new.
    if (auto id = recordKeyOf(field(form, "id")))
        record["id"] = *id;
}

bool emptyText(const Json& record, const char* name) {
    auto it = record.find(name);
    return it == record.end() || !it->is_string() || it->get_ref<const std::string&>().empty();
}

bool missing(const Json& record, const char* name) {
    auto it = record.find(name);
    // A field present but null counts as missing; this is how the normalisers store an unusable
    // classId or a marks activity without a usable maximum.
    return it == record.end() || it->is_null();
}

} // namespace

Json normaliseClass(const Json& form) {
    Json record = {
        {"name", trimmedText(field(form, "name"))},
        {"code", upperCode(field(form, "code"), kClassCodeLength)},
        // Kept as one text exactly as typed; its readers split it at commas.
        {"sections", trimmedText(field(form, "sections"))},
    };
    copyId(form, record);
    return record;
}

Json normaliseSubject(const Json& form) {
    const auto classId = recordKeyOf(field(form, "classId"));
    const std::string type = trimmedText(field(form, "type"));
    Json record = {
        {"classId", classId ? Json(*classId) : Json(nullptr)},
        {"name", trimmedText(field(form, "name"))},
        {"code", upperCode(field(form, "code"), kSubjectCodeLength)},
        {"type", type == "Main" || type == "Optional" ? type : std::string()},
    };
    // A maximum of zero or less would make every mark of that examination meaningless.
    for (const auto& exam : kExaminations) {
        const auto given = numberOf(field(form, exam.maxField));
        // A missing, non-numeric, zero or negative maximum falls back to the examination's
        // default, e.g. a typed -5 stores defaultMax.
        record[exam.maxField] = given && *given > 0 ? numberJson(*given) : Json(exam.defaultMax);
    }
    copyId(form, record);
    return record;
}

Json normaliseOASubject(const Json& form) {
    const auto classId = recordKeyOf(field(form, "classId"));
    // Any type other than "marks", including an empty or unknown one, becomes "grade".
    const std::string type = trimmedText(field(form, "type")) == "marks" ? "marks" : "grade";
    const auto max = numberOf(field(form, "max"));
    // An order that is missing or 0 is stored as kUnorderedActivity; any other number is kept,
    // negatives included.
    const auto order = numberOf(field(form, "order"));
    Json record = {
        {"classId", classId ? Json(*classId) : Json(nullptr)},
        {"name", trimmedText(field(form, "name"))},
        {"type", type},
        // A grade activity has no maximum, even when one was typed before the type was changed.
        {"max", type == "marks" && max && *max > 0 ? numberJson(*max) : Json(nullptr)},
        {"order", order && *order != 0 ? numberJson(*order) : Json(kUnorderedActivity)},
    };
    copyId(form, record);
    return record;
}

void validateClass(const Json& record) {
    if (emptyText(record, "name"))
        throw RefusedError("Class name required");
}

void validateSubject(const Json& record) {
    if (missing(record, "classId"))
        throw RefusedError("Please select a class");
    if (emptyText(record, "name"))
        throw RefusedError("Subject name required");
    if (emptyText(record, "type"))
        throw RefusedError("Please select subject type");
    // The normaliser set every maxField to a number, so at() finds it; a record not built by
    // normaliseSubject could throw here, which the dispatcher reports as a missing field.
    for (const auto& exam : kExaminations)
        if (record.at(exam.maxField).get<double>() > kMaxExamMaximum)
            throw RefusedError(std::string(exam.label) + " maximum marks cannot be more than " +
                               std::to_string(kMaxExamMaximum));
}

void validateOASubject(const Json& record) {
    if (missing(record, "classId"))
        throw RefusedError("Select any class");
    if (emptyText(record, "name"))
        throw RefusedError("Write Activity name");
    // max is null here when the typed maximum was absent or not positive, because the normaliser
    // stores null in that case.
    if (record.value("type", "") == "marks" && missing(record, "max"))
        throw RefusedError("Insert Max marks");
    // Reached only after the null check above, so get<double> always sees a number.
    if (record.value("type", "") == "marks" && record.at("max").get<double>() > kMaxActivityMaximum)
        throw RefusedError("Max marks cannot be more than " + std::to_string(kMaxActivityMaximum));
}

} // namespace sorvint
