/*
 * Saves the three academic master forms and deletes a subject together with its marks. Each save
 * normalises and validates before opening a transaction, so a refused form never starts one.
 * Inside the transaction it re-reads the stored record when editing, then writes the whole
 * normalised record. The existence check, the marks check and the write all share that one
 * transaction.
 */
#include "academic_store.h"

#include "../common/errors.h"
#include "../store/accessors.h"
#include "academic_records.h"

namespace sorvint {

namespace {

// An edit of a record deleted meanwhile would bring it back without what hung on it.
std::optional<Json> storedForEdit(RecordStore& store, const char* storeName, const Json& record,
                                  const char* what) {
    auto it = record.find("id");
    if (it == record.end())
        return std::nullopt;
    // The normalisers add id only through recordKeyOf, so it is an integer here.
    auto stored = store.get(storeName, it->get<std::int64_t>());
    if (!stored)
        throw RefusedError(std::string("This ") + what +
                           " no longer exists. Cancel the edit and add it again.");
    return stored;
}

std::string classNameOf(RecordStore& store, const Json& classId) {
    auto id = recordIdOf(classId);
    auto cls = id ? store.get("classes", *id) : std::nullopt;
    Json name = cls ? cls->value("name", Json()) : Json();
    // The name comes back quoted for the message, e.g. "Class 5" in quotes; a missing class or a
    // non-text name gives "its old class".
    return name.is_string() ? "\"" + name.get<std::string>() + "\"" : std::string("its old class");
}

} // namespace

std::int64_t saveClassForm(RecordStore& store, const Json& form) {
    Json record = normaliseClass(form);
    validateClass(record);
    return store.transaction([&] {
        // The returned record is ignored: only the refusal for a vanished record matters here.
        storedForEdit(store, "classes", record, "class");
        return saveRecord(store, "classes", std::move(record));
    });
}

std::int64_t saveSubjectForm(RecordStore& store, const Json& form) {
    Json record = normaliseSubject(form);
    validateSubject(record);
    return store.transaction([&] {
        // stored has a value only when the record carries an id, so record["id"] below never adds
        // a field. The move is refused only when the class changes and at least one mark carries
        // this subject's id.
        auto stored = storedForEdit(store, "subjects", record, "subject");
        // Marks keep the class they were entered under, so after a move neither class would show them.
        if (stored && stored->value("classId", Json()) != record["classId"] &&
            !store.getByIndex("marks", "by_subject", record["id"]).empty())
            throw RefusedError(
                "Marks are already entered for this subject in " +
                classNameOf(store, stored->value("classId", Json())) +
                ", so it cannot be moved to another class. Add it to the other class as a new subject.");
        return saveRecord(store, "subjects", std::move(record));
    });
}

std::int64_t saveOASubjectForm(RecordStore& store, const Json& form) {
    Json record = normaliseOASubject(form);
    validateOASubject(record);
    return store.transaction([&] {
        storedForEdit(store, "oaSubjects", record, "activity");
        return saveRecord(store, "oaSubjects", std::move(record));
    });
}

void deleteSubjectCascade(RecordStore& store, std::int64_t subjectId) {
    store.transaction([&] {
        // Marks are removed before the subject, in the same transaction as the subject's removal.
        for (const auto& mark : store.getByIndex("marks", "by_subject", subjectId))
            store.remove("marks", mark.at("id").get<std::int64_t>());
        store.remove("subjects", subjectId);
    });
}

} // namespace sorvint
