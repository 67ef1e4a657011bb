/*
 * Checks how an annual fee is split into four instalments, which values may be saved as annual and
 * misc fees, and how saveFeeStructure stores and rewrites structures. splitAnnualFee and
 * savableAnnualFee are called directly; everything else goes through fixture commands and is read
 * back with getAllFees and getFeeMaster.
 */
#include "door_fixture.h"
#include "fees/fee_structure.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(FeeSplit, ThreeEqualPartsRoundedHalvesUpAndTheRest) {
    struct Case {
        std::int64_t annual;
        std::array<std::int64_t, 4> parts;
    };
    // The first three parts are annual / 4 with halves rounded up, and the fourth takes the rest.
    // For 12345: 12345 / 4 = 3086.25 gives 3086 three times, and 12345 - 9258 = 3087 is the
    // fourth. For 3: 0.75 rounds to 1, so the fourth part is 0.
    const Case cases[] = {
        {10000, {2500, 2500, 2500, 2500}}, // remainder 0
        {10001, {2500, 2500, 2500, 2501}}, // remainder 1: 2500.25
        {10002, {2501, 2501, 2501, 2499}}, // remainder 2: 2500.5 rounds up
        {10003, {2501, 2501, 2501, 2500}}, // remainder 3: 2500.75
        {9999, {2500, 2500, 2500, 2499}},
        {12345, {3086, 3086, 3086, 3087}},
        {1, {0, 0, 0, 1}},
        {3, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitAnnualFee(c.annual), c.parts) << c.annual;
        const auto p = splitAnnualFee(c.annual);
        // Whatever the rounding, the four parts sum back to the annual fee.
        EXPECT_EQ(p[0] + p[1] + p[2] + p[3], c.annual);
    }
}

TEST(FeeSplit, WhichAnnualFeesMayBeSaved) {
    struct Case {
        Json value;
        std::optional<std::int64_t> savable;
    };
    // A savable fee is a positive whole number of rupees, given as a number or as text with spaces
    // around it; 10000.0 counts as whole. 2 is refused because 2 / 4 = 0.5 rounds up to 1, and 2 -
    // 3 leaves -1 for the fourth part.
    const Case cases[] = {
        {10002, 10002},
        {"12345", 12345},
        {" 600 ", 600},
        {1, 1},
        {3, 3},
        {2, std::nullopt}, // 1 + 1 + 1 would leave -1
        {0, std::nullopt},
        {-4000, std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {10000.5, std::nullopt},
        {"2500.50", std::nullopt},
        {nullptr, std::nullopt},
        {10000.0, 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(savableAnnualFee(c.value), c.savable) << c.value.dump();
}

class FeeMasterTest : public DoorTest {};

TEST_F(FeeMasterTest, SaveRefusesWhatCannotBeAFee) {
    const Json classId = result("saveClass", {{{"name", "Class 5"}}});
    // A missing or null class and every annual fee that savableAnnualFee rejects all share one
    // refusal message.
    const Json bad[] = {
        {{"annualFee", 12000}},
        {{"classId", nullptr}, {"annualFee", 12000}},
        {{"classId", classId}, {"annualFee", ""}},
        {{"classId", classId}, {"annualFee", 0}},
        {{"classId", classId}, {"annualFee", -12000}},
        {{"classId", classId}, {"annualFee", "abc"}},
        {{"classId", classId}, {"annualFee", 2}},
        {{"classId", classId}, {"annualFee", 12000.5}},
    };
    for (const auto& data : bad)
        EXPECT_EQ(refusal("saveFeeStructure", {data}), "Class aur annual fee required") << data.dump();
    // None of them stored anything.
    EXPECT_EQ(result("getAllFees").size(), 0u);
}

TEST_F(FeeMasterTest, AMiscFeeThatIsNoWholeRupeesOrADeletedClassIsRefused) {
    const Json c5 = result("saveClass", {{{"name", "Class 5"}}});
    const std::string misc = "Misc / Development Fee (₹) must be a whole number of rupees, 0 or more";
    // Empty text, null and text that holds no number are stored as 0. Negatives, values too large,
    // a number above 2^53, hex, booleans, arrays and decimals are refused.
    const std::pair<Json, Json> cases[] = {
        // misc fee, stored (or null: refused)
        {"", 0},
        {nullptr, 0},
        {"abc", 0},
        {" 500 ", 500},
        {0, 0},
        {-5, nullptr},
        {"-5", nullptr},
        {"1e300", nullptr},
        {1e300, nullptr},
        {"1e999", nullptr},
        {9007199254740993ULL, nullptr}, // 2^53 + 1 would be changed on the way
        {"0x10", nullptr},
        {true, nullptr},
        {false, nullptr},
        {Json::array({5}), nullptr},
        {"12.5", nullptr},
    };
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(value.dump());
        // Clearing the fees for each case makes getAllFees[0] the record that this case saved.
        result("dbClear", {"fees"});
        const Json data = {{"classId", c5}, {"annualFee", 12000}, {"miscFee", value}};
        if (stored.is_null()) {
            EXPECT_EQ(refusal("saveFeeStructure", {data}), misc);
            EXPECT_EQ(result("getAllFees").size(), 0u);
        } else {
            result("saveFeeStructure", {data});
            EXPECT_EQ(result("getAllFees")[0]["miscFee"], stored);
        }
    }
    // Once the class is deleted, saving a structure for it is refused and nothing is stored.
    result("deleteClassCascade", {c5});
    EXPECT_EQ(refusal("saveFeeStructure", {{{"classId", c5}, {"annualFee", 12000}}}),
              "This class no longer exists; choose the class again");
    EXPECT_EQ(result("getAllFees").size(), 0u);
}

TEST_F(FeeMasterTest, SavingAgainRewritesEveryStructureOfTheClass) {
    const Json c5 = result("saveClass", {{{"name", "Class 5"}}});
    const Json first =
        result("saveFeeStructure", {{{"classId", c5}, {"annualFee", "10002"}, {"miscFee", "abc"}}});
    const Json saved = result("getAllFees");
    ASSERT_EQ(saved.size(), 1u);
    const Json expected = Json{{"id", first},   {"classId", c5}, {"annualFee", 10002}, {"inst1", 2501},
                               {"inst2", 2501}, {"inst3", 2501}, {"inst4", 2499},      {"miscFee", 0}};
    for (const auto& [field, value] : expected.items())
        EXPECT_EQ(saved[0][field], value) << field;
    // The three equal parts are shown once with a count, and the fourth part is shown apart.
    EXPECT_EQ(result("getFeeMaster")[0]["perInstallment"], "₹2,501 × 3 + ₹2,499");

    // A merged restore brought a second structure for the class, with a field of its own.
    result("dbAdd", {"fees", {{"classId", c5}, {"annualFee", 5000}, {"inst1", 1250}, {"note", "old"}}});
    // Saving again returns the first structure's id. It rewrites the annual fee, all four parts
    // and the misc fee of both records for the class, and it leaves the second record's own note
    // field in place.
    EXPECT_EQ(result("saveFeeStructure", {{{"classId", c5}, {"annualFee", 12345}, {"miscFee", 500}}}), first);
    const Json all = result("getAllFees");
    ASSERT_EQ(all.size(), 2u);
    for (const auto& f : all) {
        EXPECT_EQ(f["annualFee"], 12345);
        EXPECT_EQ(f["inst1"], 3086);
        EXPECT_EQ(f["inst4"], 3087);
        EXPECT_EQ(f["miscFee"], 500);
    }
    EXPECT_EQ(all[1]["note"], "old");
    const Json rows = result("getFeeMaster");
    EXPECT_EQ(rows[0]["className"], "Class 5");
    EXPECT_EQ(rows[0]["annualText"], "₹12,345");
}

TEST_F(FeeMasterTest, PreviewSplitsWhateverIsTyped) {
    // The preview takes text, and an empty field splits to zeros instead of being refused.
    EXPECT_EQ(result("splitAnnualFee", {"10002"}), Json({2501, 2501, 2501, 2499}));
    EXPECT_EQ(result("splitAnnualFee", {""}), Json({0, 0, 0, 0}));
    EXPECT_EQ(result("splitAnnualFee", {150000}), Json({37500, 37500, 37500, 37500}));
}
