#pragma once

#include "../store/record_store.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace sorvint {

// Routes and the students assigned to them with a monthly fee.

// Stores a route from the form {id?, name, fromTo, dist, driver, vehicle, contact}: texts trimmed,
// `dist` as typed. Refuses "Route name required". Returns its id.
std::int64_t saveRoute(RecordStore& store, const Json& data);

// The route list: [{id, name, fromTo, dist, driver, vehicle, contact, label ("{name} · {fromTo}"),
//  detail (the parts present joined by " · "), students (assignments on it)}] in store order.
Json transportRoutes(RecordStore& store);

// Stores an assignment from the form {id?, studentId, routeId, fee, distance, pickup, joinMonth,
// joinYear}. A missing, zero, negative or fractional fee, a joining month outside 0..11 or a joining
// year outside 2020..2099, or a missing student or route, is refused with "Student, Route, Fee aur
// Joining Month/Year required"; a student who already has another assignment is refused, so one
// student never gets two; an existing assignment keeps its student for good (a changed `studentId`
// is refused). Returns its id.
std::int64_t saveStudentTransport(RecordStore& store, const Json& data);

// Removes an assignment and every transport payment of its student, in one transaction. Returns the
// number of payments removed.
std::int64_t removeStudentTransport(RecordStore& store, std::int64_t assignmentId);

// The assignment table: every assignment in store order on the route (null: all) whose student's
// name or father's name contains the search text without regard to case; one whose student is
// gone is left out.
// {rows: [{id, studentId, classId, name, fatherName, rollNo ("—"), className ("—"), routeName ("—"), fromTo,
//  distanceText ("{d} km" or "—"), feeText ("₹400/mo"), pickup ("—"), record}], assignments: all}
Json transportStudents(RecordStore& store, const Json& routeId, const std::string& search);

// The students of a class (ids compared as text) without an assignment, and the student under edit,
// in roll order: [{id, text: "{name} (Roll: {rollNo})"}].
Json assignableStudents(RecordStore& store, const Json& classId, const Json& editingStudentId);

// Students by id, as lists carry them.
std::unordered_map<std::int64_t, const Json*> studentsById(const Json& students);

// A route's name by id; "—" for one that is not there.
class RouteNames {
  public:
    explicit RouteNames(RecordStore& store);
    const Json* of(const Json& routeId) const;
    std::string nameOf(const Json& routeId) const;

  private:
    Json routes_;
    std::map<Json, const Json*> byId_;
};

} // namespace sorvint
