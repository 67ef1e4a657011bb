#include "../api/dispatcher.h"
#include "fee_collection.h"
#include "fee_payment.h"
#include "fee_receipt.h"
#include "fee_records.h"
#include "fee_structure.h"
#include "receipt_numbers.h"

#include <algorithm>

namespace sorvint {

void registerTransportCommands(Dispatcher& d);

void registerFeesCommands(Dispatcher& d) {
    registerTransportCommands(d);
    // nextReceiptNo() → the next fee receipt number; see receipt_numbers.h
    d.addRead("nextReceiptNo",
              [](Engine& e, const Args&) { return Json(nextReceiptNumber(e.store(), kFeeReceipts)); });
    // The four instalments of an annual fee as the form previews them (any number; 0 for none).
    // splitAnnualFee(annualFee) → four amounts; see fee_structure.h
    d.addRead("splitAnnualFee", [](Engine&, const Args& a) {
        const auto annual = wholeRupees(a.value(0, "annualFee"));
        Json parts = Json::array();
        for (auto p : splitAnnualFee(annual ? *annual : 0))
            parts.push_back(p);
        return parts;
    });
    // saveFeeStructure(data) → id; see fee_structure.h
    d.addWrite("saveFeeStructure", [](Engine& e, const Args& a) {
        return Json(saveFeeStructure(e.store(), a.object(0, "data")));
    });
    // getFeeMaster() → one row per class; see fee_structure.h
    d.addRead("getFeeMaster", [](Engine& e, const Args&) { return feeMasterRows(e.store()); });
    // getFeeCollection(classId, today, search, show, page) → one page of the collection table and
    // the summary; see fee_collection.h. classId null for every class, today the page's calendar day.
    d.addRead("getFeeCollection", [](Engine& e, const Args& a) {
        FeeTableQuery q;
        q.classId = a.optionalKey(0, "classId");
        q.today = a.day(1, "today");
        q.search = a.has(2) ? a.text(2, "search") : "";
        q.show = a.has(3) ? a.text(3, "show") : "all";
        q.page = a.has(4) ? static_cast<long long>(std::clamp(a.number(4, "page"), 1.0, 1e9)) : 1;
        return feeTable(e.store(), q);
    });
    // getCollectState(studentId, utcOffsetMinutes) → what the collect form shows; see fee_payment.h
    d.addRead("getCollectState", [](Engine& e, const Args& a) {
        return collectState(e.store(), a.key(0, "studentId"), a.utcOffsetMinutes(1));
    });
    // collectFee(data) → the payment and its receipt; see fee_payment.h
    d.addWrite("collectFee",
               [](Engine& e, const Args& a) { return collectFee(e.store(), a.object(0, "data")); });
    // getFeeReceiptDocument(paymentId, look, utcOffsetMinutes) → {html, fileName}; see fee_receipt.h
    d.addRead("getFeeReceiptDocument", [](Engine& e, const Args& a) {
        return feeReceiptDocument(e.store(), a.key(0, "paymentId"), a.has(1) ? a.text(1, "look") : "print",
                                  a.utcOffsetMinutes(2));
    });
}

} // namespace sorvint
