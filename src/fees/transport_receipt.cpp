#include "transport_receipt.h"

#include "../common/document_renderer.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "../store/accessors.h"
#include "fee_records.h"
#include "receipt_parts.h"
#include "transport_assignments.h"
#include "transport_months.h"

namespace sorvint {

Json transportReceiptDocument(RecordStore& store, const std::vector<std::int64_t>& paymentIds,
                              const std::string& look, int utcOffsetMinutes) {
    const Json layout = receiptLook(look);
    std::vector<Json> payments;
    for (auto id : paymentIds) {
        auto p = store.get("transportPayments", id);
        if (!p || (!payments.empty() &&
                   (p->value("receiptNo", Json()) != payments.front().value("receiptNo", Json()) ||
                    p->value("studentId", Json()) != payments.front().value("studentId", Json()))))
            throw RefusedError("Payment record not found");
        payments.push_back(*p);
    }
    if (payments.empty())
        throw RefusedError("Payment record not found");
    const Json& first = payments.front();
    const auto sid = recordIdOf(first.value("studentId", Json()));
    const auto student = sid ? store.get("students", *sid) : std::nullopt;
    const Json assignments = sid ? store.getByIndex("studentTransport", "by_student", *sid) : Json::array();
    if (!student || assignments.empty())
        throw RefusedError("Student record not found");
    const Json& assignment = assignments.front();

    auto monthOf = [](const Json& p) {
        return monthYearText(wholeNumber(p.value("month", Json())).value_or(-1),
                             wholeNumber(p.value("year", Json())).value_or(0));
    };
    const std::string receiptNo = fieldTextOf(first, "receiptNo");
    const std::string roll = fieldTextOf(*student, "rollNo");
    const std::string pickup = fieldTextOf(assignment, "pickup");
    const std::string mode = fieldTextOf(first, "mode");
    const std::string remarks = fieldTextOf(first, "remarks");
    const Json date = first.value("date", Json());

    ReceiptRows paid = {{"Route", RouteNames(store).nameOf(assignment.value("routeId", Json()))}};
    double total = 0;
    for (const auto& p : payments)
        total += amountOf(p.value("amount", Json()));
    if (payments.size() == 1)
        paid.push_back({"Month", monthOf(first)});
    else {
        // Several months name themselves as a fee receipt names its instalments.
        ReceiptRow months{"Paid For", ""};
        for (const auto& p : payments)
            months.items.push_back(shortMonthName(wholeNumber(p.value("month", Json())).value_or(-1)) + " " +
                                   fieldTextOf(p, "year") + " " + formatRupee(p.value("amount", Json())));
        paid.push_back(months);
    }
    if (!pickup.empty())
        paid.push_back({"Pickup Point", pickup});
    paid.push_back({"Payment Mode", mode.empty() ? "Cash" : mode});
    if (!remarks.empty())
        paid.push_back({"Remarks", remarks});

    Json view = receiptSheetView(
        loadSchoolInfo(store), "TRANSPORT FEE RECEIPT",
        {{{"Receipt No.", receiptNo.empty() ? "—" : receiptNo},
          {"Date",
           date.is_string() && date.get<std::string>().empty() ? "—" : formatDate(date, utcOffsetMinutes)}},
         {{"Student Name", fieldTextOf(*student, "name")},
          {"Class", ClassNames(store).of(student->value("classId", Json()))},
          {"Roll No.", roll.empty() ? "—" : roll}},
         paid},
        "Amount Received", total);
    view.update(layout);
    return {{"html", renderDocument("transport_receipt", view)},
            {"fileName",
             "Transport-Receipt-" + (receiptNo.empty() ? std::string("receipt") : receiptNo) + ".pdf"}};
}

} // namespace sorvint
