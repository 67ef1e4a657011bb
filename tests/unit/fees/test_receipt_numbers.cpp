#include "door_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <tuple>

using namespace sorvint;

namespace {

class ReceiptNumbersTest : public DoorTest {
  protected:
    void SetUp() override {
        cls = result("saveClass", {{{"name", "Class 3"}}});
        result("saveFeeStructure", {{{"classId", cls}, {"annualFee", 10000}}});
        student = result("saveStudent", {{{"name", "Ravi"}, {"classId", cls}}});
        const Json route = result("saveRoute", {{{"name", "Route 1"}}});
        result("saveStudentTransport", {{{"studentId", student},
                                         {"routeId", route},
                                         {"fee", 400},
                                         {"joinMonth", 0},
                                         {"joinYear", 2025}}});
    }
    // Payments as a restore or the store's own door may bring them, receipt number and all.
    void storeReceipts(const char* payments, const std::vector<Json>& receipts) {
        result("dbClear", {payments});
        for (const auto& r : receipts) {
            Json p = {{"studentId", student}, {"amount", 10}, {"month", 0}, {"year", 2025}};
            if (!r.is_null())
                p["receiptNo"] = r;
            result("dbAdd", {payments, p});
        }
    }
    Json collectFee(const Json& receiptNo) {
        return result("collectFee", {{{"studentId", student}, {"amount", 100}, {"receiptNo", receiptNo}}});
    }
    Json collectTransport(int month, const Json& receiptNo) {
        return result("collectTransportFee", {{{"studentId", student},
                                               {"month", month},
                                               {"year", 2025},
                                               {"amount", 400},
                                               {"receiptNo", receiptNo}},
                                              "2025-08-10"});
    }
    Json cls, student;
};

const std::string kZeroWidthSpace = "\u200B";
const std::string kNoBreakSpace = "\u00A0";
const std::string kFullWidthDigits = "\uFF10\uFF10\uFF10\uFF13"; // ０００３

} // namespace

TEST_F(ReceiptNumbersTest, HugeNumbersLookAlikesAndOtherTextNeverMoveTheSeries) {
    struct Case {
        const char* name;
        std::vector<Json> stored;
        std::string next; // the "RCP-" series; the "TR-" one is the same with its own prefix
    };
    const std::vector<Case> cases = {
        {"none", {}, "0001"},
        {"in order", {"#-0009", "#-0041", "#-0010"}, "0042"},
        {"past four digits", {"#-9999"}, "10000"},
        {"no number or empty", {nullptr, ""}, "0001"},
        {"twenty digits", {"#-0005", "#-12345678901234567890"}, "0006"},
        {"ten digits", {"#-0005", "#-1234567890"}, "0006"},
        {"nine digits", {"#-0005", "#-123456789"}, "123456790"},
        {"1e999", {"#-0005", "1e999"}, "0006"},
        {"digits elsewhere", {"X-12-3", "#-0005", "#-0007A", " #-0009", "#-"}, "0006"},
        {"zero-width space", {"#-0001" + kZeroWidthSpace}, "0001"},
        {"no-break space", {"#-0004" + kNoBreakSpace, "#-0001"}, "0002"},
        {"full-width digits", {"#-" + kFullWidthDigits}, "0001"},
        {"stored as numbers", {20000, 7.0, true}, "0001"},
        {"the last nine-digit number", {"#-999999999", "#-1000000000"}, "1000000001"},
    };
    for (const auto& [series, store, command] : {std::tuple{"RCP", "feePayments", "nextReceiptNo"},
                                                 std::tuple{"TR", "transportPayments", "nextTrReceiptNo"}}) {
        for (const auto& c : cases) {
            std::vector<Json> stored;
            for (Json r : c.stored) {
                if (r.is_string()) {
                    std::string t = r.get<std::string>();
                    if (auto at = t.find('#'); at != std::string::npos)
                        t.replace(at, 1, series);
                    r = t;
                }
                stored.push_back(r);
            }
            storeReceipts(store, stored);
            EXPECT_EQ(result(command), std::string(series) + "-" + c.next) << series << ": " << c.name;
        }
        // Lower case belongs to neither series.
        storeReceipts(store, {std::string(series == std::string("RCP") ? "rcp" : "tr") + "-0002"});
        EXPECT_EQ(result(command), std::string(series) + "-0001") << series << ": lower case";
    }
}

TEST_F(ReceiptNumbersTest, ARecordThatCannotBeReadDoesNotStopNumbering) {
    storeReceipts("feePayments", {"RCP-0005"});
    storeReceipts("transportPayments", {"TR-0005"});
    // Records SQLite accepts but that are not valid JSON: a receipt number holding half a character
    // pair, a byte that is not UTF-8, or a value nested too deep to read back; and one whose number
    // is plain but another field is not UTF-8, which still counts, so that number is not issued twice.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    sqlite3* db = engine.store().handle();
    for (const char* payments : {"feePayments", "transportPayments"}) {
        const std::string series = payments == std::string("feePayments") ? "RCP" : "TR";
        const std::string records[] = {
            R"({"studentId":99,"receiptNo":")" + series + R"(-\ud800"})",
            R"({"studentId":99,"receiptNo":")" + series + "-00\xff" + R"("})",
            R"({"studentId":99,"receiptNo":)" + deep + "}",
            R"({"studentId":99,"note":")" + std::string("\xfe") + R"(","receiptNo":")" + series +
                R"(-0007"})",
        };
        int id = 90;
        for (const auto& r : records) {
            const std::string sql = "INSERT INTO " + std::string(payments) + " (id, data) VALUES (" +
                                    std::to_string(id++) + ", '" + r + "')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        }
    }
    EXPECT_EQ(result("nextReceiptNo"), "RCP-0008");
    EXPECT_EQ(result("nextTrReceiptNo"), "TR-0008");
    EXPECT_EQ(result("getCollectState", {student})["receiptNo"], "RCP-0008");
    EXPECT_EQ(collectFee("RCP-0008")["receiptNo"], "RCP-0008");
    EXPECT_EQ(collectTransport(1, "TR-0008")["receiptNo"], "TR-0008");
}

// Two dialogs open at once show the same number; the second collection to be written gets the next
// free one instead of a refusal. A number the client sends in any other form is never stored.
TEST_F(ReceiptNumbersTest, RacingCollectionsAndOddSuggestedNumbersGetTheNextFreeNumber) {
    storeReceipts("feePayments", {"RCP-0041", "RCP-12345678901234567890"});
    storeReceipts("transportPayments", {"TR-0041", "TR-12345678901234567890"});
    const std::string shown = result("getCollectState", {student})["receiptNo"];
    EXPECT_EQ(shown, "RCP-0042");
    EXPECT_EQ(result("getTransportCollectState", {student, 1, 2025, "2025-08-10"})["receiptNo"], "TR-0042");
    struct Case {
        Json suggested; // what the dialog sent
        std::string stored;
    };
    const std::vector<Case> fee = {
        {"RCP-0042", "RCP-0042"},
        {"RCP-0042", "RCP-0043"}, // the second dialog showing the same number
        {"RCP-0001", "RCP-0044"}, // a number already on record
        {"RCP-0100", "RCP-0045"}, // ahead of the series
        {"RCP-0046" + kZeroWidthSpace, "RCP-0046"},
        {"RCP-0047" + kNoBreakSpace, "RCP-0047"},
        {"rcp-0048", "RCP-0048"},
        {"RCP-" + kFullWidthDigits, "RCP-0049"},
        {"RCP-12345678901234567890", "RCP-0050"},
        {"1e999", "RCP-0051"},
        {nullptr, "RCP-0052"},
        {"", "RCP-0053"},
        {12, "RCP-0054"},
    };
    for (const auto& c : fee) {
        const Json saved = collectFee(c.suggested);
        EXPECT_EQ(saved["receiptNo"], c.stored) << c.suggested;
        EXPECT_EQ(result("dbGet", {"feePayments", saved["id"]})["receiptNo"], c.stored) << c.suggested;
    }
    const std::vector<Case> transport = {
        {"TR-0042", "TR-0042"},
        {"TR-0042", "TR-0043"},
        {"TR-0043" + kZeroWidthSpace, "TR-0044"},
        {"tr-0045", "TR-0045"},
        {"TR-12345678901234567890", "TR-0046"},
        {"1e999", "TR-0047"},
    };
    int month = 0;
    for (const auto& c : transport) {
        const Json booked = collectTransport(month++, c.suggested);
        EXPECT_EQ(booked["receiptNo"], c.stored) << c.suggested;
        EXPECT_EQ(result("dbGet", {"transportPayments", booked["ids"][0]})["receiptNo"], c.stored)
            << c.suggested;
    }
    // Every stored receipt number is the series' own, each once (the two restored ones aside).
    for (const char* payments : {"feePayments", "transportPayments"}) {
        std::set<std::string> seen;
        for (const auto& p : result("dbGetAll", {payments}))
            EXPECT_TRUE(seen.insert(p["receiptNo"].get<std::string>()).second) << p;
    }
}
