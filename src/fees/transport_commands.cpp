#include "../api/dispatcher.h"
#include "../store/risky_steps.h"
#include "receipt_numbers.h"
#include "transport_assignments.h"
#include "transport_collection.h"
#include "transport_months.h"
#include "transport_receipt.h"

#include <algorithm>

namespace sorvint {

namespace {

int monthArg(const Args& a, size_t i) {
    return static_cast<int>(a.whole(i, "month", 0, 11, "month must be 0 to 11"));
}

int yearArg(const Args& a, size_t i) {
    return static_cast<int>(a.whole(i, "year", 1900, 9999, "year must be a calendar year"));
}

} // namespace

void registerTransportCommands(Dispatcher& d) {
    // nextTrReceiptNo() → the next transport receipt number; see receipt_numbers.h
    d.addRead("nextTrReceiptNo",
              [](Engine& e, const Args&) { return Json(nextReceiptNumber(e.store(), kTransportReceipts)); });
    // getMonthStatus(month, year, joinMonth, joinYear, today) → the month's status name; see
    // transport_months.h
    d.addRead("getMonthStatus", [](Engine&, const Args& a) {
        return Json(monthStatusName(
            getMonthStatus(monthArg(a, 0), yearArg(a, 1), monthArg(a, 2), yearArg(a, 3), a.day(4, "today"))));
    });
    // saveRoute(data) → id; see transport_assignments.h
    d.addWrite("saveRoute",
               [](Engine& e, const Args& a) { return Json(saveRoute(e.store(), a.object(0, "data"))); });
    // getTransportRoutes() → routes with their students; see transport_assignments.h
    d.addRead("getTransportRoutes", [](Engine& e, const Args&) { return transportRoutes(e.store()); });
    // saveStudentTransport(data) → id; see transport_assignments.h
    d.addWrite("saveStudentTransport", [](Engine& e, const Args& a) {
        return Json(saveStudentTransport(e.store(), a.object(0, "data")));
    });
    // removeStudentTransport(id) → {removed: payments removed, undo}; see transport_assignments.h,
    // risky_steps.h
    d.addWrite("removeStudentTransport", [](Engine& e, const Args& a) {
        const auto id = a.key(0, "id");
        std::int64_t removed = 0;
        const auto undo = keepDeletion(e.store(), Deletion::Transport, id, e.snapshotsDir(), e.now(),
                                       [&] { removed = removeStudentTransport(e.store(), id); });
        return Json{{"removed", removed}, {"undo", undoJson(undo)}};
    });
    // getTransportStudents(routeId, search) → assignment rows; see transport_assignments.h. routeId null
    // for every route.
    d.addRead("getTransportStudents", [](Engine& e, const Args& a) {
        return transportStudents(e.store(), a.optionalKey(0, "routeId"), a.has(1) ? a.text(1, "search") : "");
    });
    // getAssignableStudents(classId, editingStudentId) → students; see transport_assignments.h
    d.addRead("getAssignableStudents", [](Engine& e, const Args& a) {
        return assignableStudents(e.store(), a.value(0, "classId"),
                                  a.has(1) ? a.value(1, "editingStudentId") : Json());
    });
    // getTransportCollection(month, year, routeId, search, show, today, page) → one page of the table
    // and the summary; see transport_collection.h
    d.addRead("getTransportCollection", [](Engine& e, const Args& a) {
        TransportTableQuery q;
        q.month = monthArg(a, 0);
        q.year = yearArg(a, 1);
        q.routeId = a.optionalKey(2, "routeId");
        q.search = a.has(3) ? a.text(3, "search") : "";
        q.show = a.has(4) ? a.text(4, "show") : "all";
        q.today = a.day(5, "today");
        q.page = a.has(6) ? static_cast<long long>(std::clamp(a.number(6, "page"), 1.0, 1e9)) : 1;
        return transportCollection(e.store(), q);
    });
    // getTransportCollectState(studentId, month, year, today) → the collect form; see transport_collection.h
    d.addRead("getTransportCollectState", [](Engine& e, const Args& a) {
        return transportCollectState(e.store(), a.key(0, "studentId"), monthArg(a, 1), yearArg(a, 2),
                                     a.day(3, "today"));
    });
    // getTransportHistory(studentId) → payments; see transport_collection.h
    d.addRead("getTransportHistory",
              [](Engine& e, const Args& a) { return transportHistory(e.store(), a.key(0, "studentId")); });
    // collectTransportFee(data, today) → the payments and their receipt; see transport_collection.h
    d.addWrite("collectTransportFee", [](Engine& e, const Args& a) {
        return collectTransportFee(e.store(), a.object(0, "data"), a.day(1, "today"));
    });
    // getTransportReceiptDocument(paymentIds, look, utcOffsetMinutes) → {html, fileName}; see
    // transport_receipt.h
    d.addRead("getTransportReceiptDocument", [](Engine& e, const Args& a) {
        return transportReceiptDocument(e.store(), a.keys(0, "paymentIds"),
                                        a.has(1) ? a.text(1, "look") : "print", a.utcOffsetMinutes(2));
    });
}

} // namespace sorvint
