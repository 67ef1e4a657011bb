#include "reports/marks_summary.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(MarksSummary, GradeAndPassOfAWholePercentage) {
    const std::vector<std::tuple<long long, std::string, bool>> cases = {
        {100, "A1", true}, {91, "A1", true}, {90, "A2", true}, {81, "A2", true},
        {80, "B1", true},  {71, "B1", true}, {70, "B2", true}, {61, "B2", true},
        {60, "C1", true},  {51, "C1", true}, {50, "C2", true}, {41, "C2", true},
        {40, "D", true},   {33, "D", true},  {32, "F", false}, {0, "F", false},
    };
    for (const auto& [pct, grade, pass] : cases) {
        EXPECT_EQ(summaryMark(pct).grade, grade) << pct;
        EXPECT_EQ(summaryMark(pct).pass, pass) << pct;
    }
}

namespace {

struct MarksSchool {
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
    std::int64_t c = store.add("classes", {{"name", "Class 6"}});
    std::int64_t other = store.add("classes", {{"name", "Class 7"}});
    // 200 over the five examinations, one maximum stored as text.
    std::int64_t maths = store.add("subjects", {{"classId", c},
                                                {"name", "Maths"},
                                                {"type", "Main"},
                                                {"mm_fa1", 10},
                                                {"mm_fa2", "10"},
                                                {"mm_sa1", 70},
                                                {"mm_fa3", 10},
                                                {"mm_sa2", 100}});
    std::int64_t drawing =
        store.add("subjects", {{"classId", c}, {"name", "Drawing"}, {"type", "Additional"}, {"mm_sa2", 100}});

    std::int64_t student(const char* name, const char* rollNo, std::int64_t classId) {
        return store.add("students", {{"name", name}, {"rollNo", rollNo}, {"classId", classId}});
    }
    void marks(std::int64_t studentId, std::int64_t subjectId, Json fields) {
        fields["studentId"] = studentId;
        fields["subjectId"] = subjectId;
        fields["classId"] = c;
        store.add("marks", fields);
    }
    Json five(Json a, Json b, Json c_, Json d, Json e) {
        return {{"fa1", a}, {"fa2", b}, {"sa1", c_}, {"fa3", d}, {"sa2", e}};
    }
};

} // namespace

// 181, 113 and 65 of 200 are 90.5, 56.5 and 32.5 per cent: 91 (A1), 57 (C1) and 33 (D, a pass).
TEST(MarksSummary, RanksGradesAndPassOverTheMainSubjects) {
    MarksSchool s;
    const auto asha = s.student("Asha", "1", s.c);
    const auto bina = s.student("Bina", "2", s.c);
    const auto chetan = s.student("Chetan", "3", s.c);
    const auto dev = s.student("Dev", "4", s.c);
    const auto esha = s.student("Esha", "", s.c);
    s.student("Farid", "6", s.c); // no marks at all
    s.student("Outsider", "1", s.other);

    s.marks(asha, s.maths, s.five(9, "9.5", 65, 9, 88.5));
    s.marks(bina, s.maths, s.five(8, 7, 40, "8", 50));
    s.marks(chetan, s.maths, s.five(5, 5, 25, 5, 25));
    Json absent = s.five(10, 10, 70, 10, 100);
    for (const char* ab : {"fa1_ab", "fa2_ab", "sa1_ab", "fa3_ab", "sa2_ab"})
        absent[ab] = true;
    s.marks(dev, s.maths, absent);
    // Esha's older record gives way to the newer one: 114 of 200, 57 %, the same as Bina.
    s.marks(esha, s.maths, s.five(0, 0, 0, 0, 0));
    s.marks(esha, s.maths, s.five(10, 10, 70, 10, "14"));
    s.marks(esha, s.drawing, {{"sa2", 100}}); // not a main subject: not counted

    const Json report = marksSummary(s.store, s.c);
    std::vector<std::string> rows;
    for (const auto& r : report["rows"])
        rows.push_back(r["rank"].dump() + " " + r["name"].get<std::string>() + " " +
                       r["rollNo"].get<std::string>() + " " + r["obtained"].get<std::string>() + "/" +
                       r["maximum"].get<std::string>() + " " + r["pct"].dump() + " " +
                       r["grade"].get<std::string>() + " " + (r["pass"] == true ? "Pass" : "Fail"));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "1 Asha 1 181/200 91 A1 Pass",
                        "2 Bina 2 113/200 57 C1 Pass",
                        "3 Esha — 114/200 57 C1 Pass",
                        "4 Chetan 3 65/200 33 D Pass",
                        "5 Dev 4 0/200 0 F Fail",
                        "6 Farid 6 0/200 0 F Fail",
                    }));
    // (91 + 57 + 57 + 33 + 0 + 0) / 6 = 39.67
    EXPECT_EQ(report["className"], "Class 6");
    EXPECT_EQ(report["totalStudents"], 6);
    EXPECT_EQ(report["passed"], 4);
    EXPECT_EQ(report["failed"], 2);
    EXPECT_EQ(report["average"], 40);
}

TEST(MarksSummary, AClassWithoutStudentsOrMaxima) {
    MarksSchool s;
    const Json empty = marksSummary(s.store, s.other);
    EXPECT_EQ(empty["className"], "Class 7");
    EXPECT_EQ(empty["totalStudents"], 0);
    EXPECT_EQ(empty["average"], 0);
    EXPECT_EQ(empty["rows"], Json::array());

    // No main subject: the maximum is 0 and so is every percentage.
    s.student("Lone", "1", s.other);
    const Json none = marksSummary(s.store, s.other);
    EXPECT_EQ(none["rows"][0]["pct"], 0);
    EXPECT_EQ(none["rows"][0]["maximum"], "0");
    EXPECT_EQ(none["failed"], 1);
}
