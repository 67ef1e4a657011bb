/*
 * Checks formatRupee and formatDate against a JSON case file that the pages' own formatters are
 * also tested on, so both sides must agree on every case. Edge cases follow. formatRupee rounds to
 * whole rupees and groups digits the Indian way: the last three, then pairs. formatDate shows a
 * moment as a day at a given offset in minutes from UTC.
 */
#include "common/format.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sorvint;

namespace {

// The cases the pages' own formatters are checked against too (tests/e2e/frame.spec.js).
Json sharedCases() {
    // SORVINT_SOURCE_DIR comes from the build, and the file is read again for each test.
    std::ifstream in(std::string(SORVINT_SOURCE_DIR) + "/tests/cases/format_cases.json");
    return Json::parse(in);
}

} // namespace

TEST(Format, RupeeSharedCases) {
    const Json cases = sharedCases()["formatRupee"];
    // The size check keeps an emptied case list from passing with no checks.
    ASSERT_GT(cases.size(), 10u);
    for (const auto& c : cases) {
        // A case with no "in" stands for an absent value and is passed as null.
        const Json in = c.contains("in") ? c["in"] : Json();
        EXPECT_EQ(formatRupee(in), c["out"].get<std::string>()) << c.dump();
    }
}

TEST(Format, DateSharedCases) {
    const Json cases = sharedCases()["formatDate"];
    ASSERT_GT(cases.size(), 10u);
    for (const auto& c : cases) {
        const Json in = c.contains("in") ? c["in"] : Json();
        EXPECT_EQ(formatDate(in, c["offset"].get<int>()), c["out"].get<std::string>()) << c.dump();
    }
}

TEST(Format, RupeeOfWholeAmountsAndCarries) {
    // Rounding can carry into a new group, as in 99999.9996 becoming 1,00,000. true counts as 1,
    // and an array counts as 0.
    EXPECT_EQ(formatRupee(99999.9996), "₹1,00,000");
    EXPECT_EQ(formatRupee(-999.9999), "₹-1,000");
    EXPECT_EQ(formatRupee(1e15), "₹1,00,00,00,00,00,00,000");
    EXPECT_EQ(formatRupee(Json(true)), "₹1");
    EXPECT_EQ(formatRupee(Json::array()), "₹0");
}

TEST(Format, DateOfMomentsAcrossEdges) {
    // Far west of UTC an early-morning moment is still the day before, across a year's edge.
    EXPECT_EQ(formatDate(std::string_view("2026-01-01T03:00:00Z"), -300), "31 Dec 2025");
    EXPECT_EQ(formatDate(std::string_view("2024-02-28T20:00:00Z"), 330), "29 Feb 2024");
    // The moment's own -0100 offset makes it 21:00 UTC, still 5 April.
    EXPECT_EQ(formatDate(std::string_view("2025-04-05T20:00:00-0100"), 0), "05 Apr 2025");
    // Hour 25 is not a valid moment, so the text comes back unchanged; a number likewise comes
    // back as its digits.
    EXPECT_EQ(formatDate(std::string_view("2025-04-05T25:00:00Z"), 0), "2025-04-05T25:00:00Z");
    EXPECT_EQ(formatDate(Json(20250405), 330), "20250405");
}
