#include "../api/dispatcher.h"
#include "receipt_numbers.h"
#include "transport_assignments.h"
#include "transport_collection.h"
#include "transport_months.h"
#include "transport_receipt.h"

#include <algorithm>

namespace sorvint {

namespace {

int monthArg(const Args& a, size_t i) {
    const double m = a.number(i, "month");
    if (m != static_cast<int>(m) || m < 0 || m > 11)
        a.refuse("month must be 0 to 11");
    return static_cast<int>(m);
}

int yearArg(const Args& a, size_t i) {
    const double y = a.number(i, "year");
    if (y != static_cast<int>(y) || y < 1900 || y > 9999)
        a.refuse("year must be a calendar year");
    return static_cast<int>(y);
}

} // namespace

void registerTransportCommands(Dispatcher& d) {
    d.addRead("nextTrReceiptNo",
              [](Engine& e, const Args&) { return Json(nextReceiptNumber(e.store(), kTransportReceipts)); });
    // getMonthStatus(month, year, joinMonth, joinYear, today)
    d.addRead("getMonthStatus", [](Engine&, const Args& a) {
        return Json(monthStatusName(
            getMonthStatus(monthArg(a, 0), yearArg(a, 1), monthArg(a, 2), yearArg(a, 3), a.day(4, "today"))));
    });
    d.addWrite("saveRoute",
               [](Engine& e, const Args& a) { return Json(saveRoute(e.store(), a.object(0, "data"))); });
    d.addRead("getTransportRoutes", [](Engine& e, const Args&) { return transportRoutes(e.store()); });
    d.addWrite("saveStudentTransport", [](Engine& e, const Args& a) {
        return Json(saveStudentTransport(e.store(), a.object(0, "data")));
    });
    d.addWrite("removeStudentTransport", [](Engine& e, const Args& a) {
        return Json(removeStudentTransport(e.store(), a.key(0, "id")));
    });
    // getTransportStudents(routeId, search): routeId null for every route.
    d.addRead("getTransportStudents", [](Engine& e, const Args& a) {
        return transportStudents(e.store(), a.has(0) ? Json(a.key(0, "routeId")) : Json(),
                                 a.has(1) ? a.text(1, "search") : "");
    });
    d.addRead("getAssignableStudents", [](Engine& e, const Args& a) {
        return assignableStudents(e.store(), a.value(0, "classId"),
                                  a.has(1) ? a.value(1, "editingStudentId") : Json());
    });
    // getTransportCollection(month, year, routeId, search, show, today, page)
    d.addRead("getTransportCollection", [](Engine& e, const Args& a) {
        TransportTableQuery q;
        q.month = monthArg(a, 0);
        q.year = yearArg(a, 1);
        q.routeId = a.has(2) ? Json(a.key(2, "routeId")) : Json();
        q.search = a.has(3) ? a.text(3, "search") : "";
        q.show = a.has(4) ? a.text(4, "show") : "all";
        q.today = a.day(5, "today");
        q.page = a.has(6) ? static_cast<long long>(std::clamp(a.number(6, "page"), 1.0, 1e9)) : 1;
        return transportCollection(e.store(), q);
    });
    // getTransportCollectState(studentId, month, year, today)
    d.addRead("getTransportCollectState", [](Engine& e, const Args& a) {
        return transportCollectState(e.store(), a.key(0, "studentId"), monthArg(a, 1), yearArg(a, 2),
                                     a.day(3, "today"));
    });
    d.addRead("getTransportHistory",
              [](Engine& e, const Args& a) { return transportHistory(e.store(), a.key(0, "studentId")); });
    // collectTransportFee(data, today)
    d.addWrite("collectTransportFee", [](Engine& e, const Args& a) {
        return collectTransportFee(e.store(), a.object(0, "data"), a.day(1, "today"));
    });
    // getTransportReceiptDocument(paymentIds, look, utcOffsetMinutes)
    d.addRead("getTransportReceiptDocument", [](Engine& e, const Args& a) {
        std::vector<std::int64_t> ids;
        for (const auto& id : a.array(0, "paymentIds")) {
            if (!id.is_number_integer())
                a.refuse("paymentIds must be a list of payment ids");
            ids.push_back(id.get<std::int64_t>());
        }
        return transportReceiptDocument(e.store(), ids, a.has(1) ? a.text(1, "look") : "print",
                                        a.utcOffsetMinutes(2));
    });
}

} // namespace sorvint
