/*
 * Checks the collection of a regular fee: the state the collection dialog opens with, the checks
 * collectFee runs before it stores anything, amounts shown with Indian digit grouping, and
 * refusals for unknown students, classes without a structure and receipt lookups. The fixture
 * gives one student in a class whose 10,000 annual fee leaves 2,500 per instalment. payment builds
 * a collectFee request in which each case varies only the amount and the receipt number.
 */
#include "door_fixture.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

class FeePaymentTest : public DoorTest {
  protected:
    void SetUp() override {
        cls = result("saveClass", {{{"name", "Class 3"}}});
        result("saveFeeStructure", {{{"classId", cls}, {"annualFee", 10000}}});
        student = result("saveStudent", {{{"name", "Ravi"}, {"classId", cls}}});
    }
    // Instalment 2, Online mode and remarks of only spaces are fixed, so the saved record shows
    // how each is kept or trimmed.
    Json payment(Json amount, const std::string& receiptNo) {
        return {{"studentId", student}, {"amount", std::move(amount)},
                {"date", "2025-08-10"}, {"receiptNo", receiptNo},
                {"installment", 2},     {"mode", "Online"},
                {"remarks", "  "}};
    }
    // Counts every stored payment; a test uses it to prove that a refusal wrote nothing.
    std::size_t stored() { return result("getAllPayments").size(); }
    Json cls, student;
};

} // namespace

TEST_F(FeePaymentTest, TheDialogOpensWithTheNextReceiptAndTheHistory) {
    // Seeded through dbAdd with no mode, which leaves 2,500 of the 10,000 unpaid.
    result("dbAdd",
           {"feePayments",
            {{"studentId", student}, {"amount", 7500}, {"receiptNo", "RCP-0041"}, {"date", "2025-04-05"}}});
    const Json s = result("getCollectState", {student});
    // The next number follows the highest one on record, 0041.
    EXPECT_EQ(s["receiptNo"], "RCP-0042");
    EXPECT_EQ(s["remainingText"], "₹2,500");
    // The amount field starts at the whole remaining balance.
    EXPECT_EQ(s["amount"], 2500);
    EXPECT_EQ(s["installments"][3], "Installment 4 (₹2,500)");
    ASSERT_EQ(s["history"].size(), 1u);
    EXPECT_EQ(s["history"][0]["receiptNo"], "RCP-0041");
    EXPECT_EQ(s["history"][0]["date"], "05 Apr 2025");
    EXPECT_EQ(s["history"][0]["mode"], "Cash"); // a missing mode shows as Cash
    EXPECT_EQ(s["history"][0]["amountText"], "₹7,500");
}

TEST_F(FeePaymentTest, EveryCheckHoldsInsideTheWrite) {
    result("dbAdd", {"feePayments", {{"studentId", student}, {"amount", 7500}, {"receiptNo", "RCP-0041"}}});
    struct Case {
        Json amount;
        std::string receiptNo;
        std::string refusal; // empty: stored
    };
    // The order matters: the stored 2,500 case empties the balance, so the two cases after it get
    // the fully paid refusal, even the one with a new receipt number.
    const Case cases[] = {
        {"", "RCP-0042", "Enter a valid amount"},
        {0, "RCP-0042", "Enter a valid amount"},
        {-100, "RCP-0042", "Enter a valid amount"},
        {"abc", "RCP-0042", "Enter a valid amount"},
        {"100.50", "RCP-0042", "Enter a valid amount"}, // whole rupees only
        {99.5, "RCP-0042", "Enter a valid amount"},
        {2501, "RCP-0042", "Amount cannot exceed ₹2,500"},
        {"2500", "RCP-0042", ""},
        {2500, "RCP-0042", "Fee already fully paid! No more collection needed."}, // the same click again
        {1, "RCP-0043", "Fee already fully paid! No more collection needed."},
    };
    for (const auto& c : cases) {
        const std::size_t before = stored();
        if (c.refusal.empty()) {
            const Json saved = result("collectFee", {payment(c.amount, c.receiptNo)});
            EXPECT_EQ(saved["amount"], 2500);
            EXPECT_EQ(saved["receiptNo"], c.receiptNo);
            EXPECT_EQ(saved["remarks"], ""); // only spaces
            EXPECT_EQ(saved["mode"], "Online");
            EXPECT_EQ(saved["installment"], 2);
            // The class comes from the student's record; the request does not send one.
            EXPECT_EQ(saved["classId"], cls);
            // Reading the record back returns exactly what collectFee returned.
            EXPECT_EQ(result("dbGet", {"feePayments", saved["id"]}), saved);
            EXPECT_EQ(stored(), before + 1);
        } else {
            EXPECT_EQ(refusal("collectFee", {payment(c.amount, c.receiptNo)}), c.refusal) << c.amount.dump();
            EXPECT_EQ(stored(), before) << c.amount.dump();
        }
    }
}

TEST_F(FeePaymentTest, RemainingIsShownWithIndianGrouping) {
    // 250,000 is grouped as 2,50,000.
    result("saveFeeStructure", {{{"classId", cls}, {"annualFee", 250000}}});
    EXPECT_EQ(refusal("collectFee", {payment(300000, "RCP-0001")}), "Amount cannot exceed ₹2,50,000");
    // The stored record keeps the dialog's defaults where it says nothing.
    const Json saved =
        result("collectFee", {{{"studentId", student}, {"amount", 150000}, {"receiptNo", "RCP-0001"}}});
    EXPECT_EQ(saved["mode"], "Cash");
    EXPECT_EQ(saved["installment"], 1);
    EXPECT_EQ(saved["date"], "");
    // 250,000 minus 150,000 leaves 1,00,000.
    EXPECT_EQ(result("getCollectState", {student})["remainingText"], "₹1,00,000");
}

TEST_F(FeePaymentTest, UnknownStudentsAndClassesWithoutAStructure) {
    Json stranger = payment(100, "RCP-0001");
    stranger["studentId"] = 999;
    EXPECT_EQ(refusal("collectFee", {stranger}), "Student record not found");
    // Class 77 has no structure, so the dialog cannot open for this student.
    const Json other = result("saveStudent", {{{"name", "Mira"}, {"classId", 77}}});
    EXPECT_EQ(refusal("getCollectState", {other}), "Fee structure not set for this class");
    EXPECT_EQ(refusal("getFeeReceiptDocument", {12345}), "Payment record not found");
    // None of the refusals above stored a payment.
    EXPECT_EQ(stored(), 0u);
    // A payment added directly, whose student does not exist.
    const Json orphan = result("dbAdd", {"feePayments", {{"studentId", 999}, {"amount", 10}}});
    EXPECT_EQ(refusal("getFeeReceiptDocument", {orphan}), "Student record not found");
    // The layout is checked before the student: the same orphan gets the layout refusal once the
    // layout is neither print nor sheet.
    EXPECT_EQ(refusal("getFeeReceiptDocument", {orphan, "screen"}),
              "A receipt is laid out for \"print\" or \"sheet\"");
}
