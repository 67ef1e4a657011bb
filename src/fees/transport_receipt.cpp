/*
 * Builds the printable transport receipt for one or more payments that share a receipt number and
 * student. The payments are checked and loaded, the student and the first transport assignment
 * give the route and pickup point, and the rows are passed to the shared receipt sheet helpers
 * together with the summed amount.
 */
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
        // Each id must exist and match the first payment's receiptNo and studentId, so a list
        // mixing receipts or students is refused as a whole.
        if (!p || (!payments.empty() &&
                   (p->value("receiptNo", Json()) != payments.front().value("receiptNo", Json()) ||
                    p->value("studentId", Json()) != payments.front().value("studentId", Json()))))
            throw RefusedError("Payment record not found");
        payments.push_back(*p);
    }
    // An empty id list is refused the same way as a missing payment.
    if (payments.empty())
        throw RefusedError("Payment record not found");
    const Json& first = payments.front();
    const auto student = studentOfPayment(store, first);
    const Json assignments =
        student ? store.getByIndex("studentTransport", "by_student", student->value("id", Json()))
                : Json::array();
    if (!student || assignments.empty())
        throw RefusedError("Student record not found");
    // Only the first assignment found for the student supplies the route and pickup point.
    const Json& assignment = assignments.front();

    auto monthOf = [](const Json& p) {
        // A missing month gives −1, which fullMonthName turns into an empty name, leaving just the
        // year.
        return monthYearText(wholeNumber(p.value("month", Json())).value_or(-1),
                             wholeNumber(p.value("year", Json())).value_or(0));
    };
    const std::string roll = fieldText(*student, "rollNo");
    const std::string pickup = fieldText(assignment, "pickup");

    ReceiptRows paid = {{"Route", RouteNames(store).nameOf(assignment.value("routeId", Json()))}};
    // The amount received is the sum of the listed payments, not a stored receipt total.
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
                                   fieldText(p, "year") + " " + formatRupee(p.value("amount", Json())));
        paid.push_back(months);
    }
    // The pickup row is left out when the assignment has no pickup text.
    if (!pickup.empty())
        paid.push_back({"Pickup Point", pickup});
    addModeAndRemarks(paid, first);

    const Json view = receiptSheetView(loadSchoolInfo(store), "TRANSPORT FEE RECEIPT",
                                       {receiptNumberRows(first, utcOffsetMinutes),
                                        {{"Student Name", fieldText(*student, "name")},
                                         {"Class", ClassNames(store).of(student->value("classId", Json()))},
                                         {"Roll No.", roll.empty() ? "—" : roll}},
                                        paid},
                                       "Amount Received", total);
    // The file name is built from the first payment's receipt number, which every listed payment
    // shares.
    return receiptAnswer("transport_receipt", view, layout,
                         receiptFileName("Transport-Receipt", fieldText(first, "receiptNo")));
}

} // namespace sorvint
