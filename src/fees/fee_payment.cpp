/*
 * Serves the fee collection dialog. collectState reads a student, the class's structure and the
 * student's payments to fill the dialog with totals, instalment labels, history and the next
 * receipt number. collectFee checks the dialog's values outside the store. Inside one transaction
 * it then rereads the structure and payments, checks the amount against what remains, and adds the
 * payment with a receipt number taken there.
 */
#include "fee_payment.h"

#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "fee_records.h"
#include "receipt_numbers.h"

namespace sorvint {

namespace {

// Modes a payment may be stored with; any other value, including a non-string or a different case,
// is stored as "Cash".
const char* const kModes[] = {"Cash", "Online", "Cheque"};

Json studentOrRefuse(RecordStore& store, std::int64_t studentId) {
    auto student = store.get("students", studentId);
    if (!student)
        throw RefusedError("Student record not found");
    return *student;
}

// The class's structure (the first in key order), or a refusal.
Json feeOrRefuse(RecordStore& store, const Json& classId) {
    // A student with a null class is treated as having no structure, without querying the index.
    Json fees = classId.is_null() ? Json::array() : store.getByIndex("fees", "by_class", classId);
    if (fees.empty())
        throw RefusedError("Fee structure not set for this class");
    return fees.front();
}

double paidBy(const Json& payments) {
    double paid = 0;
    for (const auto& p : payments)
        paid += amountOf(p.value("amount", Json()));
    return paid;
}

} // namespace

Json collectState(RecordStore& store, std::int64_t studentId, int utcOffsetMinutes) {
    const Json student = studentOrRefuse(store, studentId);
    const Json fee = feeOrRefuse(store, student.value("classId", Json()));
    const Json payments = store.getByIndex("feePayments", "by_student", studentId);
    const double annual = amountOf(fee.value("annualFee", Json()));
    const double paid = paidBy(payments);
    // Remaining goes negative when more than the annual fee has been paid; the dialog's suggested
    // amount is then 0.
    const double remaining = annual - paid;
    Json installments = Json::array();
    // Labels use the stored inst1 to inst4 fields as they are, not a fresh split of the annual
    // fee.
    for (int i = 1; i <= 4; ++i)
        installments.push_back("Installment " + std::to_string(i) + " (" +
                               formatRupee(fee.value("inst" + std::to_string(i), Json())) + ")");
    Json history = Json::array();
    for (const auto& p : payments) {
        const std::string receipt = fieldText(p, "receiptNo");
        const std::string mode = fieldText(p, "mode");
        // A payment without a receipt number shows "—", and one without a mode shows "Cash".
        history.push_back({{"id", p.value("id", Json())},
                           {"receiptNo", receipt.empty() ? "—" : receipt},
                           {"date", formatDate(p.value("date", Json()), utcOffsetMinutes)},
                           {"mode", mode.empty() ? "Cash" : mode},
                           {"amountText", formatRupee(p.value("amount", Json()))}});
    }
    // The receipt number here is only read, so two open dialogs may show the same one; collectFee
    // takes its own.
    return {{"student", {{"id", studentId}, {"name", fieldText(student, "name")}}},
            {"annual", annual},
            {"paid", paid},
            {"remaining", remaining},
            {"annualText", formatRupee(annual)},
            {"paidText", formatRupee(paid)},
            {"remainingText", formatRupee(remaining)},
            {"receiptNo", nextReceiptNumber(store, kFeeReceipts)},
            {"amount", remaining > 0 ? remaining : 0},
            {"installments", installments},
            {"history", history}};
}

Json collectFee(RecordStore& store, const Json& data) {
    // An id that does not parse is refused with the same message as a student that does not exist.
    const auto studentId = recordIdOf(data.value("studentId", Json()));
    if (!studentId)
        throw RefusedError("Student record not found");
    // Only whole rupees above 0 pass; "2500.50", "0" and "-5" are refused.
    const auto amount = wholeRupees(data.value("amount", Json()));
    if (!amount || *amount <= 0)
        throw RefusedError("Enter a valid amount");
    // A missing instalment means 1; anything outside 1 to 4 or not whole is later stored as 1, so
    // 7 becomes 1.
    const Json installment = data.value("installment", Json(1));
    const auto chosen = wholeRupees(installment);
    const Json modeValue = data.value("mode", Json());
    std::string mode = "Cash";
    for (const char* m : kModes)
        if (modeValue.is_string() && modeValue.get<std::string>() == m)
            mode = m;
    // Date and remarks are checked here and may refuse before any write begins.
    const ReceiptNote note = receiptNoteOf(data);

    // The balance check and the write run in one transaction, so they see the same stored
    // payments.
    return store.transaction([&] {
        const Json student = studentOrRefuse(store, *studentId);
        const Json classId = student.value("classId", Json());
        const Json fee = feeOrRefuse(store, classId);
        // Remaining is recomputed from stored payments: annual 10000 with 7500 paid leaves 2500,
        // so 3000 is refused and 2500 accepted.
        const double remaining = amountOf(fee.value("annualFee", Json())) -
                                 paidBy(store.getByIndex("feePayments", "by_student", *studentId));
        if (remaining <= 0)
            throw RefusedError("Fee already fully paid! No more collection needed.");
        if (static_cast<double>(*amount) > remaining)
            throw RefusedError("Amount cannot exceed " + formatRupee(remaining));
        // The record keeps the class the student is in at payment time, and a receipt number taken
        // inside this transaction.
        Json record = {{"studentId", *studentId},
                       {"amount", *amount},
                       {"date", note.date},
                       {"receiptNo", nextReceiptNumber(store, kFeeReceipts)},
                       {"installment", chosen && *chosen >= 1 && *chosen <= 4 ? *chosen : 1},
                       {"mode", mode},
                       {"remarks", note.remarks},
                       {"classId", classId}};
        // The id from the store is set on the returned copy, so the caller gets the record as
        // stored.
        record["id"] = store.add("feePayments", record);
        return record;
    });
}

} // namespace sorvint
