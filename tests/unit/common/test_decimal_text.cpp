#include "common/decimal_text.h"
#include "common/newest_record.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(DecimalText, ReadsWhatANumberFieldGivesExactly) {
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
    for (const char* bad : {"", " ", "1e", "e5", "abc", "1.2.3", "--1", "1,5", "1e401", "½", "7 5", "0x10"})
        EXPECT_FALSE(decimalOfText(bad)) << bad;
    EXPECT_EQ(decimalOf(Json(0.1))->text(), "0.1");
    EXPECT_EQ(decimalOf(Json(10))->json(), Json(10));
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
    const Case cases[] = {
        {"10.5", "10", 1},    {"10", "10.00", 0},
        {"9.99", "10", -1},   {"-1", "0", -1},
        {"-2", "-1", -1},     {"0.3", "0.30000000000000004", -1},
        {"100", "99.999", 1}, {"70.000000000000001", "70", 1},
        {"0", "-0", 0},       {"1e1", "10", 0},
    };
    for (const auto& c : cases) {
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(compareDecimal(*decimalOfText(c.a), *decimalOfText(c.b))), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareDecimal(*decimalOfText(c.b), *decimalOfText(c.a))), -c.expected)
            << c.b << " vs " << c.a;
    }
}

TEST(NewestRecord, TheHighestIdIsTheStudentsRecord) {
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
    ASSERT_EQ(ofSubject.size(), 2u);
    EXPECT_EQ(ofSubject[1]["id"], 7);
    EXPECT_EQ(ofSubject[2]["id"], 6); // a student id as text is no student's, as in the index
    EXPECT_EQ(newestByStudent(marks)[1]["id"], 9);
    EXPECT_EQ((*newestWithoutStudent(marks))["id"], 3);
    EXPECT_FALSE(newestWithoutStudent(Json::array({marks[0]})));
}
