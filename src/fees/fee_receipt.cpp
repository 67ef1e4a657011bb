#include "fee_receipt.h"

#include "../common/document_renderer.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "../store/accessors.h"
#include "fee_records.h"
#include "receipt_parts.h"

namespace sorvint {

std::string feeReceiptFileName(const std::string& receiptNo) {
    return "Receipt-" + (receiptNo.empty() ? std::string("receipt") : receiptNo) + ".pdf";
}

Json feeReceiptDocument(RecordStore& store, std::int64_t paymentId, const std::string& look,
                        int utcOffsetMinutes) {
    const Json layout = receiptLook(look);
    const auto payment = store.get("feePayments", paymentId);
    if (!payment)
        throw RefusedError("Payment record not found");
    const auto sid = recordIdOf(payment->value("studentId", Json()));
    const auto student = sid ? store.get("students", *sid) : std::nullopt;
    if (!student)
        throw RefusedError("Student record not found");

    const std::string receiptNo = fieldTextOf(*payment, "receiptNo");
    const std::string father = fieldTextOf(*student, "fatherName");
    const std::string mode = fieldTextOf(*payment, "mode");
    const std::string remarks = fieldTextOf(*payment, "remarks");
    std::string installment = fieldTextOf(*payment, "installment");
    const Json date = payment->value("date", Json());

    ReceiptRows paid = {{"Installment", "Installment " + installment},
                        {"Payment Mode", mode.empty() ? "Cash" : mode}};
    if (!remarks.empty())
        paid.push_back({"Remarks", remarks});
    Json view = receiptSheetView(
        loadSchoolInfo(store), "FEE RECEIPT",
        {{{"Receipt No.", receiptNo.empty() ? "—" : receiptNo},
          {"Date",
           date.is_string() && date.get<std::string>().empty() ? "—" : formatDate(date, utcOffsetMinutes)}},
         {{"Student Name", fieldTextOf(*student, "name")},
          {"Father's Name", father.empty() ? "—" : father},
          {"Class", ClassNames(store).of(student->value("classId", Json()))}},
         paid},
        "Amount Received", formatRupee(payment->value("amount", Json())));
    view.update(layout);
    return {{"html", renderDocument("fee_receipt", view)}, {"fileName", feeReceiptFileName(receiptNo)}};
}

} // namespace sorvint
