/*
 * Tests the normalisers that turn a submitted form into a stored class, subject or activity
 * record, the validators that refuse a record, and the number readers both rest on. Each Case
 * table pairs a raw form with the exact record expected, so a normaliser must emit precisely the
 * listed fields and no others. Validation runs on already-normalised records and reports the first
 * missing field in the form's order. refusalOf turns a thrown RefusedError into its message.
 */
#include "academic/academic_records.h"
#include "common/errors.h"
#include "common/exams.h"
#include "common/form_text.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// One table row: what labels a failing row in the test output, form is the raw input and expected
// is the whole normalised record.
struct Case {
    const char* what;
    Json form;
    Json expected;
};

// Returns "" when validate returns normally, so an empty expected message means accepted. Only
// RefusedError is caught, so any other exception fails the test.
std::string refusalOf(void (*validate)(const Json&), const Json& record) {
    try {
        validate(record);
    } catch (const RefusedError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(AcademicRecords, ClassNormalisation) {
    // Code is upper-cased and cut to eight characters, then trimmed, so "abcdefg  hij" cuts to
    // "abcdefg " and ends as "ABCDEFG". Sections are trimmed only at the ends, and the inner ",,"
    // is kept. An id "4" becomes the number 4, while an empty id adds no id key.
    const Case cases[] = {
        {"trims and upper-cases",
         {{"name", "  Class 8 "}, {"code", "c8a "}, {"sections", "  A, B,,C  "}},
         {{"name", "Class 8"}, {"code", "C8A"}, {"sections", "A, B,,C"}}},
        {"missing fields are empty texts", Json::object(), {{"name", ""}, {"code", ""}, {"sections", ""}}},
        {"code cut to eight characters",
         {{"name", "KG"}, {"code", "abcdefghij"}},
         {{"name", "KG"}, {"code", "ABCDEFGH"}, {"sections", ""}}},
        {"a cut never leaves a trailing space",
         {{"name", "KG"}, {"code", "abcdefg  hij"}},
         {{"name", "KG"}, {"code", "ABCDEFG"}, {"sections", ""}}},
        {"cut counts characters, not bytes",
         {{"name", "कक्षा"}, {"code", "कक्षा१२३४५"}},
         {{"name", "कक्षा"}, {"code", "कक्षा१२३"}, {"sections", ""}}},
        {"no-break spaces trimmed too",
         {{"name", "\xC2\xA0Nursery\xC2\xA0"}},
         {{"name", "Nursery"}, {"code", ""}, {"sections", ""}}},
        // An edit keeps the id and drops every field the form does not hold.
        {"edit replaces with exactly the form's fields",
         {{"id", "4"}, {"name", "LKG"}, {"extra", 1}},
         {{"name", "LKG"}, {"code", ""}, {"sections", ""}, {"id", 4}}},
        {"an empty id adds",
         {{"id", ""}, {"name", "UKG"}},
         {{"name", "UKG"}, {"code", ""}, {"sections", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseClass(c.form), c.expected) << c.what;
}

TEST(AcademicRecords, SubjectNormalisation) {
    // Builds an expected subject record, writing the five maxima under kExaminations[i].maxField
    // in the order fa1, fa2, sa1, fa3, sa2, as the GK case confirms (5, 2.5, 1).
    auto subject = [](Json classId, const char* name, const char* code, const char* type,
                      std::array<Json, 5> maxima) {
        Json r = {{"classId", classId}, {"name", name}, {"code", code}, {"type", type}};
        for (size_t i = 0; i < 5; ++i)
            r[kExaminations[i].maxField] = maxima[i];
        return r;
    };
    // Defaults are 10, 10, 70, 10, 100. Empty, zero, negative, non-numeric, null and overflowing
    // ("1e999") maxima fall back to them, while any positive value, even 2.5 or 1, is kept. The
    // code is upper-cased and cut to six characters. A classId that is not a positive whole
    // number, such as "" or "2.5", becomes null, and a type other than Main or Optional becomes
    // "".
    const Case cases[] = {
        {"form as typed",
         {{"classId", "3"},
          {"name", " Mathematics "},
          {"code", " math"},
          {"type", "Main"},
          {"mm_fa1", "20"},
          {"mm_fa2", 20},
          {"mm_sa1", "80"},
          {"mm_fa3", "20"},
          {"mm_sa2", "100"}},
         subject(3, "Mathematics", "MATH", "Main", {20, 20, 80, 20, 100})},
        {"empty maxima take their defaults",
         {{"classId", 3},
          {"name", "Hindi"},
          {"type", "Optional"},
          {"mm_fa1", ""},
          {"mm_fa2", ""},
          {"mm_sa1", ""},
          {"mm_fa3", ""},
          {"mm_sa2", ""}},
         subject(3, "Hindi", "", "Optional", {10, 10, 70, 10, 100})},
        {"zero, negative and not-a-number maxima take their defaults",
         {{"classId", 3},
          {"name", "Art"},
          {"type", "Main"},
          {"mm_fa1", 0},
          {"mm_fa2", "-5"},
          {"mm_sa1", "abc"},
          {"mm_fa3", "1e999"},
          {"mm_sa2", nullptr}},
         subject(3, "Art", "", "Main", {10, 10, 70, 10, 100})},
        {"small and fractional maxima kept",
         {{"classId", 3},
          {"name", "GK"},
          {"type", "Main"},
          {"mm_fa1", "5"},
          {"mm_fa2", "2.5"},
          {"mm_sa1", 1}},
         subject(3, "GK", "", "Main", {5, 2.5, 1, 10, 100})},
        {"code cut to six",
         {{"classId", 1}, {"name", "Sanskrit"}, {"code", "sanskrit"}, {"type", "Main"}},
         subject(1, "Sanskrit", "SANSKR", "Main", {10, 10, 70, 10, 100})},
        {"no class, no type",
         {{"classId", ""}, {"name", "EVS"}, {"type", "Elective"}},
         subject(nullptr, "EVS", "", "", {10, 10, 70, 10, 100})},
        {"a class that is no record key",
         {{"classId", "2.5"}, {"name", "EVS"}, {"type", "Main"}},
         subject(nullptr, "EVS", "", "Main", {10, 10, 70, 10, 100})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseSubject(c.form), c.expected) << c.what;

    // As with classes, an edit keeps its numeric id 9 and drops any field the normaliser does not
    // produce.
    Json edit =
        normaliseSubject({{"id", 9}, {"classId", 1}, {"name", "Maths"}, {"type", "Main"}, {"extra", 1}});
    EXPECT_EQ(edit["id"], 9);
    EXPECT_FALSE(edit.contains("extra"));
}

TEST(AcademicRecords, ActivityNormalisation) {
    auto activity = [](Json classId, const char* name, const char* type, Json max, Json order) {
        return Json{{"classId", classId}, {"name", name}, {"type", type}, {"max", max}, {"order", order}};
    };
    // Type is "grade" unless it is exactly "marks", and a grade activity stores max as null even
    // when one was typed. For marks, a max that is missing, zero or negative becomes null. An
    // order that is missing, "" or 0 becomes 99, and a text order such as "1" becomes a number.
    const Case cases[] = {
        {"grade activity",
         {{"classId", "2"}, {"name", " Art Education "}, {"type", "grade"}, {"order", "1"}},
         activity(2, "Art Education", "grade", nullptr, 1)},
        {"no type is grade", {{"classId", 2}, {"name", "Yoga"}}, activity(2, "Yoga", "grade", nullptr, 99)},
        {"grade drops a maximum typed before the switch",
         {{"classId", 2}, {"name", "Music"}, {"type", "grade"}, {"max", "50"}, {"order", "3"}},
         activity(2, "Music", "grade", nullptr, 3)},
        {"marks keep their maximum",
         {{"classId", 2}, {"name", "Work & Experience"}, {"type", "marks"}, {"max", "100"}, {"order", 2}},
         activity(2, "Work & Experience", "marks", 100, 2)},
        {"empty, zero and negative maxima are missing",
         {{"classId", 2}, {"name", "Sport"}, {"type", "marks"}, {"max", "-20"}},
         activity(2, "Sport", "marks", nullptr, 99)},
        {"zero maximum is missing",
         {{"classId", 2}, {"name", "Sport"}, {"type", "marks"}, {"max", 0}},
         activity(2, "Sport", "marks", nullptr, 99)},
        {"empty and zero orders go last",
         {{"classId", 2}, {"name", "Dance"}, {"order", "0"}},
         activity(2, "Dance", "grade", nullptr, 99)},
        {"unknown type is grade",
         {{"classId", 2}, {"name", "Dance"}, {"type", "stars"}, {"max", 5}, {"order", ""}},
         activity(2, "Dance", "grade", nullptr, 99)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseOASubject(c.form), c.expected) << c.what;
}

TEST(AcademicRecords, ValidationMessagesInTheFormsOrder) {
    // Pairs a validator with a record it has to judge; each record is built through its
    // normaliser, as the save path does.
    struct Refusal {
        void (*validate)(const Json&);
        Json record;
        const char* message; // empty: accepted
    };
    // Subjects check class, then name, then type. A missing type normalises to "", which gives
    // "Please select subject type". SA1 201 is refused while SA2 200 is accepted. A marks activity
    // whose max was missing or negative holds null after normalising and gets "Insert Max marks".
    // 1000.5 is refused but 1000 passes.
    const Refusal cases[] = {
        {validateClass, normaliseClass({{"name", "   "}, {"code", "X"}}), "Class name required"},
        {validateClass, normaliseClass({{"name", "KG"}}), ""},
        {validateSubject, normaliseSubject(Json::object()), "Please select a class"},
        {validateSubject, normaliseSubject({{"classId", 1}, {"name", " "}}), "Subject name required"},
        {validateSubject, normaliseSubject({{"classId", 1}, {"name", "Maths"}}),
         "Please select subject type"},
        {validateSubject, normaliseSubject({{"classId", 1}, {"name", "Maths"}, {"type", "Optional"}}), ""},
        {validateSubject,
         normaliseSubject({{"classId", 1}, {"name", "Maths"}, {"type", "Main"}, {"mm_sa1", "201"}}),
         "SA1 maximum marks cannot be more than 200"},
        {validateSubject,
         normaliseSubject({{"classId", 1}, {"name", "Maths"}, {"type", "Main"}, {"mm_sa2", 200}}), ""},
        {validateOASubject, normaliseOASubject({{"name", "Art"}}), "Select any class"},
        {validateOASubject, normaliseOASubject({{"classId", 1}, {"name", ""}}), "Write Activity name"},
        {validateOASubject, normaliseOASubject({{"classId", 1}, {"name", "Art"}, {"type", "marks"}}),
         "Insert Max marks"},
        {validateOASubject,
         normaliseOASubject({{"classId", 1}, {"name", "Art"}, {"type", "marks"}, {"max", "-1"}}),
         "Insert Max marks"},
        {validateOASubject, normaliseOASubject({{"classId", 1}, {"name", "Art"}, {"type", "grade"}}), ""},
        {validateOASubject,
         normaliseOASubject({{"classId", 1}, {"name", "Art"}, {"type", "marks"}, {"max", "1000.5"}}),
         "Max marks cannot be more than 1000"},
        {validateOASubject,
         normaliseOASubject({{"classId", 1}, {"name", "Art"}, {"type", "marks"}, {"max", 1000}}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(c.validate, c.record), c.message) << c.record.dump();
}

// numberOf accepts surrounding spaces and a leading sign. It gives no value for empty or blank
// text, trailing junk, hex, inf, nan, a thousands separator or a boolean.
TEST(AcademicRecords, ReadingFormNumbers) {
    EXPECT_EQ(numberOf(Json(" 12 ")), 12);
    EXPECT_EQ(numberOf(Json("+7")), 7);
    EXPECT_EQ(numberOf(Json("-3.5")), -3.5);
    for (const char* bad : {"", " ", "12abc", "0x1A", "inf", "nan", "1,000"})
        EXPECT_FALSE(numberOf(Json(bad))) << bad;
    EXPECT_FALSE(numberOf(Json(true)));
    // recordKeyOf accepts only positive whole numbers, so "0" and "-2" give no key.
    EXPECT_EQ(recordKeyOf(Json("15")), 15);
    EXPECT_FALSE(recordKeyOf(Json("0")));
    EXPECT_FALSE(recordKeyOf(Json("-2")));
}
