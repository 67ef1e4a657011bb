/*
 * Checks exact decimal handling and the newest-record helpers. decimalOfText and decimalOf read
 * text or JSON into a decimal whose text() is a canonical form. compareDecimal orders two decimals
 * by value, addDecimal and percentOf compute on them, and fixedText pads to a number of places.
 * newestMarksOfSubject, newestByStudent and newestWithoutStudent pick, from a JSON array of
 * records, the one with the highest id for each student or for no student. Each check walks a
 * table in a loop, and each failure message names its input.
 */
#include "common/decimal_arith.h"
#include "common/decimal_text.h"
#include "common/newest_record.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace sorvint;

TEST(DecimalText, ReadsWhatANumberFieldGivesExactly) {
    // Each pair is an input as a number field might hold it and the canonical text expected back.
    // Surrounding blanks go, trailing fraction zeros go, a bare point gains or loses a digit, a
    // plus sign and minus zero vanish, and exponents fold into the digits, so "120e-2" becomes
    // "1.2".
    const std::pair<const char*, const char*> read[] = {
        {"10", "10"}, {" 7.5 ", "7.5"}, {"10.50", "10.5"},  {".5", "0.5"},  {"7.", "7"},
        {"+3", "3"},  {"-0", "0"},      {"-0.25", "-0.25"}, {"1e1", "10"},  {"2.5E-1", "0.25"},
        {"007", "7"}, {"0.000", "0"},   {"1e+2", "100"},    {"0.1", "0.1"}, {"120e-2", "1.2"},
    };
    for (const auto& [text, canonical] : read) {
        auto d = decimalOfText(text);
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->text(), canonical) << text;
    }
    // Refused: empty or blank text, an exponent with no digits on one side, doubled signs or
    // points, a comma as the decimal mark, an inner blank, hex, a non-ASCII digit and an exponent
    // as large as 401.
    for (const char* bad : {"", " ", "1e", "e5", "abc", "1.2.3", "--1", "1,5", "1e401", "½", "7 5", "0x10"})
        EXPECT_FALSE(decimalOfText(bad)) << bad;
    // The double 0.1 comes back as "0.1", not as its binary expansion.
    EXPECT_EQ(decimalOf(Json(0.1))->text(), "0.1");
    EXPECT_EQ(decimalOf(Json(10))->json(), Json(10));
    // Text holding a number is read as that number and given back as a JSON number; null and true
    // are not numbers at all.
    EXPECT_EQ(decimalOf(Json("10.5"))->json(), Json(10.5));
    EXPECT_FALSE(decimalOf(Json(nullptr)));
    EXPECT_FALSE(decimalOf(Json(true)));
}

TEST(DecimalText, ComparesByValueWithoutBinaryRounding) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Rows such as 0.3 against 0.30000000000000004, or 70.000000000000001 against 70, would come
    // out equal or reversed if compared as doubles. "0" equals "-0", and "1e1" equals "10".
    const Case cases[] = {
        {"10.5", "10", 1},    {"10", "10.00", 0},
        {"9.99", "10", -1},   {"-1", "0", -1},
        {"-2", "-1", -1},     {"0.3", "0.30000000000000004", -1},
        {"100", "99.999", 1}, {"70.000000000000001", "70", 1},
        {"0", "-0", 0},       {"1e1", "10", 0},
    };
    for (const auto& c : cases) {
        // Only the sign of compareDecimal is checked, so any negative or positive size passes.
        // Each case also runs with its operands swapped to show that the order is antisymmetric.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(compareDecimal(*decimalOfText(c.a), *decimalOfText(c.b))), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareDecimal(*decimalOfText(c.b), *decimalOfText(c.a))), -c.expected)
            << c.b << " vs " << c.a;
    }
}

// Short numbers and numbers of any length must come out the same: the long ones below take the
// digit-string way, the short ones the 64-bit way.
TEST(DecimalArith, SumsAndPercentagesExactly) {
    // 0.1 + 0.2 must give exactly 0.3. The twenty-digit rows go past 64 bits, and
    // 99999999999999999999 + 1 gains a digit.
    const std::tuple<const char*, const char*, const char*> sums[] = {
        {"7", "6.7", "13.7"},
        {"-2.5", "1.25", "-1.25"},
        {"0.1", "0.2", "0.3"},
        {"0.30000000000000000001", "0.1", "0.40000000000000000001"},
        {"99999999999999999999", "1", "100000000000000000000"},
        {"-99999999999999999999.5", "99999999999999999999", "-0.5"},
    };
    for (const auto& [a, b, sum] : sums)
        EXPECT_EQ(addDecimal(*decimalOfText(a), *decimalOfText(b)).text(), sum) << a << " + " << b;

    // Rows are part, whole, decimal places and the expected percentage text. Trailing zeros are
    // dropped from the result, so 32.995 rounds to 33.00 and shows as "33". Ties round upward: 1
    // of 80 is 1.25 and gives 1.3, and -1 of 160 is -0.625 and gives -0.62. A zero whole gives 0.
    const std::tuple<const char*, const char*, int, const char*> percents[] = {
        {"115", "200", 0, "58"},
        {"65", "200", 2, "32.5"},
        {"1", "3", 2, "33.33"},
        {"2", "3", 2, "66.67"},
        {"-1", "160", 2, "-0.62"},
        {"1", "-160", 2, "-0.62"},
        {"5", "0", 2, "0"},
        {"32.995", "100", 2, "33"},
        {"32.99499999999999999999", "100", 2, "32.99"},
        {"32.995000000000000000001", "100", 2, "33"},
        {"123456789012345678", "246913578024691356", 0, "50"},
        {"1", "8", 1, "12.5"},
        {"1", "80", 1, "1.3"},
    };
    for (const auto& [part, whole, places, pct] : percents)
        EXPECT_EQ(percentOf(*decimalOfText(part), *decimalOfText(whole), places).text(), pct)
            << part << " of " << whole;
    // fixedText keeps the trailing zeros that text() drops.
    EXPECT_EQ(fixedText(*decimalOfText("32.5"), 2), "32.50");
    EXPECT_EQ(fixedText(*decimalOfText("0"), 2), "0.00");
}

TEST(NewestRecord, TheHighestIdIsTheStudentsRecord) {
    // Records 7 and 4 share student 1 and subject 3, so the higher id, 7, wins. Record 5's
    // studentId is text, so only record 6 counts for student 2. Records 2 and 3 have a null or
    // missing student.
    const Json marks = Json::parse(R"([
        {"id": 7, "studentId": 1, "subjectId": 3, "fa1": 9},
        {"id": 4, "studentId": 1, "subjectId": 3, "fa1": 2},
        {"id": 9, "studentId": 1, "subjectId": 5, "fa1": 1},
        {"id": 5, "studentId": "2", "subjectId": 3, "fa1": 1},
        {"id": 6, "studentId": 2, "subjectId": 3, "fa1": 6},
        {"id": 2, "studentId": null, "totalWorkingDays": 200},
        {"id": 3, "totalWorkingDays": 210}
    ])");
    auto ofSubject = newestMarksOfSubject(marks, 3);
    // The result is keyed by student id, with one entry for each of the two students in subject 3.
    ASSERT_EQ(ofSubject.size(), 2u);
    EXPECT_EQ(ofSubject[1]["id"], 7);
    EXPECT_EQ(ofSubject[2]["id"], 6); // a student id as text is no student's, as in the index
    // Across all subjects, student 1's newest record is id 9, from subject 5.
    EXPECT_EQ(newestByStudent(marks)[1]["id"], 9);
    // A null studentId and a missing one both count as no student, and id 3 beats id 2.
    EXPECT_EQ((*newestWithoutStudent(marks))["id"], 3);
    // An array holding only a student's record has nothing without a student, so the result is
    // empty.
    EXPECT_FALSE(newestWithoutStudent(Json::array({marks[0]})));
}
