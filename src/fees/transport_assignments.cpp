/*
 * Stores transport routes and student assignments and builds the lists the transport screens show.
 * Saves trim the form texts, check their lengths against the field tables and validate the ids.
 * Assignment saves and removals run inside a store transaction. The list builders load routes,
 * students and assignments once and join them through RouteNames, studentsById and ClassNames.
 * These lookups hold pointers into the JSON they were built from, so that JSON must stay alive
 * while they are used.
 */
#include "transport_assignments.h"

#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/form_limits.h"
#include "../common/form_text.h"
#include "../common/format.h"
#include "../common/roll_order.h"
#include "../common/student_search.h"
#include "fee_records.h"
#include "transport_months.h"

#include <algorithm>

namespace sorvint {

namespace {

const char* const kRequired = "Student, Route, Fee aur Joining Month/Year required";
const char* const kStudentFixed =
    "The student of a transport assignment cannot be changed; remove the assignment and assign the other "
    "student";

// What the route and assignment forms hold, field by field: room for a long place name, a driver's
// name, a registration number and a phone number with its STD code, never a page of text.
struct FormField {
    // The key in the record, the label named in the refusal, and the longest text allowed.
    const char* name;
    const char* label;
    std::size_t maxLength;
};
constexpr FormField kRouteFields[] = {{"name", "Route Name", 60},     {"fromTo", "From → To", 100},
                                      {"dist", "Distance (km)", 10},  {"driver", "Driver Name", 60},
                                      {"vehicle", "Vehicle No.", 20}, {"contact", "Contact No.", 16}};
constexpr FormField kAssignmentFields[] = {{"distance", "Distance (km)", 10},
                                           {"pickup", "Pickup Point", 100}};

// Runs on the record after normalising, so it is the trimmed text that is measured; N is deduced
// from the table passed in.
template <std::size_t N> void refuseLongFields(const Json& record, const FormField (&fields)[N]) {
    for (const auto& f : fields)
        refuseTooLong(fieldText(record, f.name), f.label, f.maxLength);
}

} // namespace

// byId_ points into routes_, which this object owns. Ids are keyed by their raw JSON value, so 5
// and "5" are different keys, and on a repeated id emplace keeps the first route.
RouteNames::RouteNames(RecordStore& store) : routes_(store.getAll("transportRoutes")) {
    for (const auto& r : routes_)
        byId_.emplace(r.value("id", Json()), &r);
}

const Json* RouteNames::of(const Json& routeId) const {
    // A null id never matches, so an assignment without a route gets nullptr and nameOf gives "—".
    auto it = routeId.is_null() ? byId_.end() : byId_.find(routeId);
    return it == byId_.end() ? nullptr : it->second;
}

std::string RouteNames::nameOf(const Json& routeId) const {
    const Json* r = of(routeId);
    return r ? orDash(fieldText(*r, "name")) : "—";
}

// The pointers point into `students`, which the caller must keep alive. A student without an id is
// keyed 0, and on a repeated id the first one is kept.
std::unordered_map<std::int64_t, const Json*> studentsById(const Json& students) {
    std::unordered_map<std::int64_t, const Json*> out;
    out.reserve(students.size());
    for (const auto& s : students)
        out.emplace(s.value("id", Json(0)).get<std::int64_t>(), &s);
    return out;
}

std::int64_t saveRoute(RecordStore& store, const Json& data) {
    // The name is trimmed before the empty check, so a name of spaces only is refused.
    const std::string name = trimmedField(data, "name");
    if (name.empty())
        throw RefusedError("Route name required");
    Json record = data;
    record["name"] = name;
    for (const char* field : {"fromTo", "driver", "vehicle", "contact"})
        record[field] = trimmedField(data, field);
    // The distance is stored exactly as typed, untrimmed, unlike the other texts.
    record["dist"] = fieldText(data, "dist");
    // Lengths are checked after trimming, so surrounding spaces do not count toward a limit.
    refuseLongFields(record, kRouteFields);
    // An id that is not a readable record id is dropped, so put stores the route as a new record.
    if (!recordIdOf(record.value("id", Json())))
        record.erase("id");
    return store.put("transportRoutes", record);
}

Json transportRoutes(RecordStore& store) {
    // Assignments per route, read from the routeId field alone and keyed by its raw value; an
    // assignment without routeId is not counted.
    std::map<Json, long long> counts;
    for (const auto& a : store.getAllFields("studentTransport", {"routeId"}))
        if (auto it = a.find("routeId"); it != a.end())
            ++counts[*it];
    Json out = Json::array();
    for (const auto& r : store.getAll("transportRoutes")) {
        const std::string name = fieldText(r, "name");
        const std::string fromTo = fieldText(r, "fromTo");
        std::string detail;
        const std::pair<const char*, std::string> parts[] = {
            {"📍 ", fromTo},
            {"📏 ", fieldText(r, "dist").empty() ? "" : fieldText(r, "dist") + " km"},
            {"👤 ", fieldText(r, "driver")},
            {"🚌 ", fieldText(r, "vehicle")},
            {"📞 ", fieldText(r, "contact")}};
        // Only filled parts are joined. With fromTo and dist filled and the rest empty, the detail
        // is the from–to part, then " · ", then the distance with " km". An empty dist adds no
        // part at all rather than a bare " km".
        for (const auto& [icon, text] : parts)
            if (!text.empty())
                detail += (detail.empty() ? "" : " · ") + std::string(icon) + text;
        auto count = counts.find(r.value("id", Json()));
        out.push_back({{"id", r.value("id", Json())},
                       {"name", name},
                       {"fromTo", fromTo},
                       {"dist", fieldText(r, "dist")},
                       {"driver", fieldText(r, "driver")},
                       {"vehicle", fieldText(r, "vehicle")},
                       {"contact", fieldText(r, "contact")},
                       {"label", fromTo.empty() ? name : name + " · " + fromTo},
                       {"detail", detail},
                       {"students", count == counts.end() ? 0 : count->second}});
    }
    return out;
}

std::int64_t saveStudentTransport(RecordStore& store, const Json& data) {
    const auto studentId = recordIdOf(data.value("studentId", Json()));
    const auto routeId = recordIdOf(data.value("routeId", Json()));
    const auto fee = wholeRupees(data.value("fee", Json()));
    const auto joinMonth = wholeNumber(data.value("joinMonth", Json()));
    const auto joinYear = wholeNumber(data.value("joinYear", Json()));
    // wholeRupees and wholeNumber give nothing for a missing or non-whole value, so a fee of 0 or
    // 12.5 and a month of 12 all end in the same refusal.
    if (!studentId || !routeId || !fee || *fee <= 0 || !joinMonth || *joinMonth < 0 || *joinMonth > 11 ||
        !joinYear || *joinYear < 2020 || *joinYear > 2099)
        throw RefusedError(kRequired);
    const auto id = recordIdOf(data.value("id", Json()));

    // The existence checks, the one-per-student check and the write all run inside one store
    // transaction.
    return store.transaction([&] {
        const auto student = store.get("students", *studentId);
        if (!student || !store.get("transportRoutes", *routeId))
            throw RefusedError(kRequired);
        // An assignment belongs to its student for good: its payments are the student's.
        if (id)
            if (const auto stored = store.get("studentTransport", *id);
                stored && recordIdOf(stored->value("studentId", Json())) != studentId)
                throw RefusedError(kStudentFixed);
        // Any assignment already indexed under this student refuses a new save. When editing, only
        // the assignment with the same id is skipped, compared as JSON values.
        for (const auto& other : store.getByIndex("studentTransport", "by_student", *studentId))
            if (!id || other.value("id", Json()) != Json(*id))
                throw RefusedError(fieldText(*student, "name") + " already has a transport assignment");
        Json record = data;
        if (!id)
            record.erase("id");
        record["studentId"] = *studentId;
        record["routeId"] = *routeId;
        record["fee"] = *fee;
        // The distance is kept as typed and the pickup is trimmed, so only the pickup loses
        // surrounding spaces before its length check.
        record["distance"] = fieldText(data, "distance");
        record["pickup"] = trimmedField(data, "pickup");
        refuseLongFields(record, kAssignmentFields);
        // The month and year are written as the validated whole numbers, replacing whatever type
        // the form sent.
        record["joinMonth"] = *joinMonth;
        record["joinYear"] = *joinYear;
        return store.put("studentTransport", record);
    });
}

std::int64_t removeStudentTransport(RecordStore& store, std::int64_t assignmentId) {
    return store.transaction([&] {
        const auto assignment = store.get("studentTransport", assignmentId);
        if (!assignment)
            throw RefusedError("Student record not found");
        std::int64_t removed = 0;
        const Json studentId = assignment->value("studentId", Json());
        // Every payment indexed under the student is removed, whichever route it was paid for. An
        // assignment without a studentId removes no payments but is still deleted.
        if (!studentId.is_null())
            for (const auto& p : store.getByIndex("transportPayments", "by_student", studentId)) {
                store.remove("transportPayments", p.at("id").get<std::int64_t>());
                ++removed;
            }
        store.remove("studentTransport", assignmentId);
        // The count returned is the number of payment records removed, 0 when the student had
        // none.
        return removed;
    });
}

Json transportStudents(RecordStore& store, const Json& routeId, const std::string& search) {
    const auto students = store.listedStudents();
    const auto byId = studentsById(*students);
    const ClassNames classes(store);
    const RouteNames routes(store);
    const StudentSearch wanted(search);
    const Json all = store.getAll("studentTransport");
    Json rows = Json::array();
    for (const auto& a : all) {
        // The route filter compares raw JSON values. A null routeId keeps every assignment,
        // including those without a route.
        if (!routeId.is_null() && a.value("routeId", Json()) != routeId)
            continue;
        const auto sid = recordIdOf(a.value("studentId", Json()));
        auto s = sid ? byId.find(*sid) : byId.end();
        // Assignments whose student is not in listedStudents, or whose studentId cannot be read,
        // are left out.
        if (s == byId.end())
            continue;
        const Json& student = *s->second;
        const std::string name = fieldText(student, "name");
        if (!wanted.matchesName(student))
            continue;
        const Json* route = routes.of(a.value("routeId", Json()));
        const std::string distance = fieldText(a, "distance");
        rows.push_back({{"id", a.value("id", Json())},
                        {"studentId", *sid},
                        {"classId", student.value("classId", Json())},
                        {"name", name},
                        {"fatherName", fieldText(student, "fatherName")},
                        {"rollNo", orDash(fieldText(student, "rollNo"))},
                        {"className", classes.of(student.value("classId", Json()))},
                        {"routeName", routes.nameOf(a.value("routeId", Json()))},
                        {"fromTo", route ? fieldText(*route, "fromTo") : ""},
                        {"distanceText", distance.empty() ? "—" : distance + " km"},
                        {"feeText", formatRupee(a.value("fee", Json())) + "/mo"},
                        {"pickup", orDash(fieldText(a, "pickup"))},
                        {"record", a}});
    }
    // `assignments` counts every stored assignment, before the route and search filters.
    return {{"rows", rows}, {"assignments", all.size()}};
}

Json assignableStudents(RecordStore& store, const Json& classId, const Json& editingStudentId) {
    // These are the student ids that already hold an assignment, keyed by their raw JSON value
    // from the studentId field alone.
    std::map<Json, bool> assigned;
    for (const auto& a : store.getAllFields("studentTransport", {"studentId"}))
        if (auto it = a.find("studentId"); it != a.end())
            assigned[*it] = true;
    // Class ids are compared as text: a numeric 3 dumps to "3" and a string "3" stays "3", so both
    // match each other.
    const std::string classText = classId.is_string() ? classId.get<std::string>() : classId.dump();
    std::vector<const Json*> picked;
    const auto students = store.listedStudents();
    for (const auto& s : *students) {
        const Json sc = s.value("classId", Json());
        if (sc.is_null() || (sc.is_string() ? sc.get<std::string>() : sc.dump()) != classText)
            continue;
        const Json id = s.value("id", Json());
        // An assigned student is kept only when it is the one under edit, so the edit form still
        // lists its own student.
        if (assigned.count(id) && id != editingStudentId)
            continue;
        picked.push_back(&s);
    }
    // stable_sort keeps store order among students whose roll numbers compare equal.
    std::stable_sort(picked.begin(), picked.end(), [](const Json* a, const Json* b) {
        return compareRollNo(fieldText(*a, "rollNo"), fieldText(*b, "rollNo")) < 0;
    });
    Json out = Json::array();
    for (const Json* s : picked)
        out.push_back({{"id", s->value("id", Json())},
                       {"text", fieldText(*s, "name") + " (Roll: " + orDash(fieldText(*s, "rollNo")) + ")"}});
    return out;
}

} // namespace sorvint
