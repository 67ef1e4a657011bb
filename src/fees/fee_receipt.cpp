#include "fee_receipt.h"

#include "../common/document_renderer.h"
#include "../common/errors.h"
#include "../common/fee_coverage.h"
#include "../common/format.h"
#include "../store/accessors.h"
#include "fee_records.h"
#include "receipt_parts.h"

namespace sorvint {

namespace {

// What the payment covered, by the structure of the student's class as it stands: the instalments
// it filled on the running total of the student's payments in the order they were collected ("Inst
// 2 ₹500 of ₹4,500" where it filled only part of one), and the balance of the year left after it.
// Without a structure the receipt names the instalment chosen at the counter, and no balance.
void describeCover(RecordStore& store, const Json& payment, const Json& student, std::int64_t paymentId,
                   ReceiptRows& rows, ReceiptRows& afterTotal) {
    const Json classId = student.value("classId", Json());
    const Json fees = classId.is_null() ? Json::array() : store.getByIndex("fees", "by_class", classId);
    if (fees.empty()) {
        rows.push_back({"Installment", "Installment " + fieldText(payment, "installment")});
        return;
    }
    const Json& fee = fees.front();
    double before = 0;
    for (const auto& p : store.getByIndex("feePayments", "by_student", payment.value("studentId", Json())))
        if (auto id = recordIdOf(p.value("id", Json())); id && *id < paymentId)
            before += amountOf(p.value("amount", Json()));
    const double amount = amountOf(payment.value("amount", Json()));
    const PaymentCover cover = coverPayment(fee, before, amount);
    ReceiptRow paidFor{"Paid For", ""};
    for (const auto& share : cover.shares)
        paidFor.items.push_back("Inst " + std::to_string(share.instalment) + " " + formatRupee(share.part) +
                                (share.whole() ? "" : " of " + formatRupee(share.amount)));
    if (cover.beyond > 0)
        paidFor.items.push_back("Above the annual fee " + formatRupee(cover.beyond));
    rows.push_back(paidFor);
    const double balance = amountOf(fee.value("annualFee", Json())) - before - amount;
    afterTotal.push_back({"Balance for the Year", formatRupee(balance > 0 ? balance : 0)});
}

} // namespace

std::string feeReceiptFileName(const std::string& receiptNo) {
    return receiptFileName("Receipt", receiptNo);
}

Json feeReceiptDocument(RecordStore& store, std::int64_t paymentId, const std::string& look,
                        int utcOffsetMinutes) {
    const Json layout = receiptLook(look);
    const auto payment = store.get("feePayments", paymentId);
    if (!payment)
        throw RefusedError("Payment record not found");
    const auto student = studentOfPayment(store, *payment);
    if (!student)
        throw RefusedError("Student record not found");
    const std::string father = fieldText(*student, "fatherName");

    ReceiptRows paid, afterTotal;
    describeCover(store, *payment, *student, paymentId, paid, afterTotal);
    addModeAndRemarks(paid, *payment);
    const Json view =
        receiptSheetView(loadSchoolInfo(store), "FEE RECEIPT",
                         {receiptNumberRows(*payment, utcOffsetMinutes),
                          {{"Student Name", fieldText(*student, "name")},
                           {"Father's Name", father.empty() ? "—" : father},
                           {"Class", ClassNames(store).of(student->value("classId", Json()))}},
                          paid},
                         "Amount Received", amountOf(payment->value("amount", Json())), afterTotal);
    return receiptAnswer("fee_receipt", view, layout, feeReceiptFileName(fieldText(*payment, "receiptNo")));
}

} // namespace sorvint
