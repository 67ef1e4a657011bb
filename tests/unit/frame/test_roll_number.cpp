/*
 * Tests the roll-number helpers: leadingRollNumber reads the digits at the start of a roll value
 * after leading spaces, and suggestRollNo returns one more than the largest such number among a
 * class's students, as decimal text that is not limited to 64-bit integers.
 */
#include "common/errors.h"
#include "frame/roll_number.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(RollNumber, LeadingNumber) {
    // A minus sign, a leading letter, null, an array or empty text give 0, leading zeros drop, and
    // a number is cut to its whole part, so 8.9 gives 8.
    const std::pair<Json, long long> cases[] = {
        {"3", 3},    {"10", 10}, {"7B", 7}, {"  12A", 12}, {"A12", 0}, {"", 0},
        {Json(), 0}, {5, 5},     {"-3", 0}, {"0042", 42},  {8.9, 8},   {Json::array(), 0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(leadingRollNumber(in), out) << in.dump();
}

class SuggestRollNoTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
};

TEST_F(SuggestRollNoTest, LargestLeadingNumberPlusOne) {
    for (const char* roll : {"3", "10", "7B"})
        store.add("students", {{"classId", 1}, {"rollNo", roll}});
    store.add("students", {{"classId", 2}, {"rollNo", "99"}});
    store.add("students", {{"classId", "1"}, {"rollNo", "50"}}); // text id: another class by the index's rule

    // Class 1 holds 3, 10 and 7B, so the largest leading number is 10 and the suggestion is "11";
    // numeric text, even with spaces around it, picks the same class, null, empty and 0 give empty
    // text, and non-numeric text is refused.
    EXPECT_EQ(suggestRollNo(store, 1), "11");
    EXPECT_EQ(suggestRollNo(store, "1"), "11");
    EXPECT_EQ(suggestRollNo(store, " 1 "), "11");
    EXPECT_EQ(suggestRollNo(store, 3), "1");
    EXPECT_EQ(suggestRollNo(store, Json()), "");
    EXPECT_EQ(suggestRollNo(store, ""), "");
    EXPECT_EQ(suggestRollNo(store, 0), "");
    EXPECT_THROW(suggestRollNo(store, "Class 1"), RefusedError);
}

TEST_F(SuggestRollNoTest, LongRollNumbersAreFollowedExactly) {
    // Digits are followed exactly beyond 64-bit range, leading zeros drop ("0042B" against "9"
    // gives 43), and rolls that are all zero give 1.
    const std::pair<std::vector<Json>, std::string> cases[] = {
        {{"99999999999999999999"}, "100000000000000000000"},
        {{"12345678901234567890123", "999"}, "12345678901234567890124"},
        {{"0042B", "9"}, "43"},
        {{"  7", 19.0, "A100"}, "20"},
        {{"0", "00"}, "1"},
    };
    std::int64_t cls = 10;
    for (const auto& [rolls, next] : cases) {
        ++cls;
        for (const auto& r : rolls)
            store.add("students", {{"classId", cls}, {"rollNo", r}});
        EXPECT_EQ(suggestRollNo(store, cls), next) << Json(rolls).dump();
    }
}

TEST_F(SuggestRollNoTest, StudentsWithoutNumbersStartAtOne) {
    store.add("students", {{"classId", 4}, {"rollNo", "A"}});
    store.add("students", {{"classId", 4}});
    EXPECT_EQ(suggestRollNo(store, 4), "1");
}
