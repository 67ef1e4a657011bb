/*
 * Builds the sentence and counts shown before a class, subject, activity, student or transport
 * assignment is deleted. deletionPreview picks a rule by kind and runs it inside the store's
 * readTransaction. Each rule loads its record, throwing RefusedError when it is missing, then
 * counts what the deletion reaches through the store's indexes. preview then turns the nonzero
 * counts into words. Marks and working days are gathered as id sets, so a record reached two ways
 * counts once.
 */
#include "deletion_preview.h"

#include "../common/errors.h"
#include "../common/field_text.h"
#include "class_names.h"

#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvint {

namespace {

// Ids of the records a cascade reaches; marks and working days are reached both through the
// students and through the class, and each record counts once.
using IdSet = std::set<std::int64_t>;

// Every record given is expected to carry an integer "id".
void collect(IdSet& into, const Json& records) {
    for (const auto& r : records)
        into.insert(r.at("id").get<std::int64_t>());
}

std::int64_t countOf(RecordStore& store, std::string_view storeName, const char* index, const Json& value) {
    return static_cast<std::int64_t>(store.getByIndex(storeName, index, value).size());
}

// One count as the sentence names it: its key in `counts`, and its words for one and for many.
struct Counted {
    const char* key;
    const char* one;
    const char* many;
};

// 1 gives "1 student" and 3 gives "3 students".
std::string counted(std::int64_t n, const Counted& c) {
    return std::to_string(n) + " " + (n == 1 ? c.one : c.many);
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    // For three parts, i = 1 is not last and adds ", ", while i = 2 is last and adds " and ".
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

// "<what> <link> <the counts not 0> will be deleted", or "<what> will be deleted" when all are 0.
Json preview(const std::string& what, const char* link, const std::vector<Counted>& shown,
             const Json& counts) {
    std::vector<std::string> parts;
    // Each shown key must be present in counts. Keys that no Counted names, such as workingDays,
    // are returned in counts but never appear in the text.
    for (const auto& c : shown)
        if (const auto n = counts.at(c.key).get<std::int64_t>(); n > 0)
            parts.push_back(counted(n, c));
    std::string text = what;
    if (!parts.empty())
        text += std::string(" ") + link + " " + joined(parts);
    return {{"text", text + " will be deleted"}, {"counts", counts}};
}

const Counted kStudents{"students", "student", "students"};
const Counted kSubjects{"subjects", "subject", "subjects"};
const Counted kMarks{"marks", "marks record", "marks records"};
const Counted kFeePayments{"feePayments", "fee payment", "fee payments"};
const Counted kAssignments{"transportAssignments", "transport assignment", "transport assignments"};
const Counted kTransportPayments{"transportPayments", "transport payment", "transport payments"};

std::string nameOr(const Json& record, const char* fallback) {
    const std::string name = trimmedField(record, "name");
    return name.empty() ? fallback : name;
}

Json found(RecordStore& store, std::string_view storeName, std::int64_t id, const char* missing) {
    auto record = store.get(storeName, id);
    if (!record)
        throw RefusedError(missing);
    return std::move(*record);
}

// What deleting one student takes, added to the sets and counts given (a class adds several).
struct StudentReach {
    // Sets rather than counts, because a class reaches the same marks and working days again
    // through its own index.
    IdSet marks, workingDays;
    std::int64_t feePayments = 0, assignments = 0, transportPayments = 0;

    void add(RecordStore& store, std::int64_t studentId) {
        const Json sid(studentId);
        collect(marks, store.getByIndex("marks", "by_student", sid));
        collect(workingDays, store.getByIndex("workingDays", "by_student", sid));
        feePayments += countOf(store, "feePayments", "by_student", sid);
        const auto own = countOf(store, "studentTransport", "by_student", sid);
        assignments += own;
        // Transport payments go with an assignment; a student without one keeps them.
        if (own > 0)
            transportPayments += countOf(store, "transportPayments", "by_student", sid);
    }

    void into(Json& counts) const {
        counts["marks"] = marks.size();
        counts["workingDays"] = workingDays.size();
        counts["feePayments"] = feePayments;
        counts["transportAssignments"] = assignments;
        counts["transportPayments"] = transportPayments;
    }
};

Json classPreview(RecordStore& store, std::int64_t classId) {
    const Json cls = found(store, "classes", classId, "Class not found");
    const Json key(classId);
    const Json students = store.getByIndex("students", "by_class", key);
    StudentReach reach;
    for (const auto& s : students)
        reach.add(store, s.at("id").get<std::int64_t>());
    // A mark reached both through a student and by class is one id in the set, so it is counted
    // once.
    collect(reach.marks, store.getByIndex("marks", "by_class", key));
    collect(reach.workingDays, store.getByIndex("workingDays", "by_class", key));
    // activitySubjects, activityRecords and feeStructures go back in counts but are named in no
    // sentence.
    Json counts = {{"students", students.size()},
                   {"subjects", countOf(store, "subjects", "by_class", key)},
                   {"activitySubjects", countOf(store, "oaSubjects", "by_class", key)},
                   {"activityRecords", countOf(store, "otherActivities", "by_class", key)},
                   {"feeStructures", countOf(store, "fees", "by_class", key)}};
    reach.into(counts);
    return preview(nameOr(cls, "This class"), "and its",
                   {kStudents, kSubjects, kMarks, kFeePayments, kAssignments, kTransportPayments}, counts);
}

// A subject or an activity is named with its class: every class has its own "Maths".
std::string withClass(RecordStore& store, const Json& record, const char* fallback) {
    // A fresh ClassNames reads every class. A missing classId becomes null and finds no name, and
    // an empty class name adds no brackets.
    const std::string* cls = ClassNames(store).find(record.value("classId", Json()));
    return nameOr(record, fallback) + (cls && !cls->empty() ? " (" + *cls + ")" : "");
}

Json subjectPreview(RecordStore& store, std::int64_t subjectId) {
    const Json subject = found(store, "subjects", subjectId, "Subject not found");
    const Json counts = {{"marks", countOf(store, "marks", "by_subject", Json(subjectId))}};
    return preview(withClass(store, subject, "This subject"), "and its", {kMarks}, counts);
}

Json activityPreview(RecordStore& store, std::int64_t activityId) {
    const Json activity = found(store, "oaSubjects", activityId, "Activity not found");
    // With no link and no counts, the text is the name with its class followed by " will be
    // deleted".
    return preview(withClass(store, activity, "This activity"), "", {}, Json::object());
}

Json studentPreview(RecordStore& store, std::int64_t studentId) {
    const Json student = found(store, "students", studentId, "Student not found");
    StudentReach reach;
    reach.add(store, studentId);
    Json counts = Json::object();
    reach.into(counts);
    return preview(nameOr(student, "This student"), "with",
                   {kMarks, kFeePayments, kAssignments, kTransportPayments}, counts);
}

Json transportPreview(RecordStore& store, std::int64_t assignmentId) {
    const Json assignment = found(store, "studentTransport", assignmentId, "Transport assignment not found");
    const Json sid = assignment.value("studentId", Json());
    std::string whose;
    // The student's name needs an integer id, since get takes one. The count below also looks up a
    // string id, and any other value counts 0.
    if (sid.is_number_integer())
        if (const auto student = store.get("students", sid.get<std::int64_t>()))
            whose = trimmedField(*student, "name");
    const Json counts = {{"transportPayments", sid.is_number() || sid.is_string()
                                                   ? countOf(store, "transportPayments", "by_student", sid)
                                                   : 0}};
    // With no name found and no payments counted, the text reads "The transport assignment will be
    // deleted".
    return preview(whose.empty() ? "The transport assignment" : "The transport assignment of " + whose,
                   "and its", {kTransportPayments}, counts);
}

} // namespace

Json deletionPreview(RecordStore& store, const std::string& kind, std::int64_t id) {
    using Rule = Json (*)(RecordStore&, std::int64_t);
    // The kind must match one of these names exactly; each rule takes the id and answers the
    // preview.
    static const std::pair<const char*, Rule> kRules[] = {{"class", classPreview},
                                                          {"subject", subjectPreview},
                                                          {"activity", activityPreview},
                                                          {"student", studentPreview},
                                                          {"transport", transportPreview}};
    for (const auto& [name, rule] : kRules)
        if (kind == name)
            return store.readTransaction([&] { return rule(store, id); });
    // An unknown kind is refused rather than previewed as deleting nothing.
    throw RefusedError("Unknown kind of delete: " + kind);
}

} // namespace sorvint
