#include "reports/count_reports.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// Three classes and nine students, one of them in a class that is gone.
struct CountSchool {
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
    std::int64_t c2 = store.add("classes", {{"name", "Class 2"}});
    std::int64_t c10 = store.add("classes", {{"name", "Class 10"}});
    std::int64_t nursery = store.add("classes", {{"name", "Nursery"}});

    CountSchool() {
        const std::vector<std::tuple<Json, Json, Json>> students = {
            // classId, gender, casteCategory (null: field missing)
            {c2, "Male", "General"}, {c2, "Female", "OBC"},
            {c2, "", "obc"},         {c2, "male", nullptr},
            {c10, "Male", "SC"},     {c10, "Male", "ST"},
            {c10, nullptr, "EWS"},   {nursery, "Female", "General"},
            {99, "Male", "SC"},
        };
        for (const auto& [classId, gender, caste] : students) {
            Json s = {{"name", "x"}, {"classId", classId}};
            if (!gender.is_null())
                s["gender"] = gender;
            if (!caste.is_null())
                s["casteCategory"] = caste;
            store.add("students", s);
        }
    }
};

} // namespace

// Eight students in existing classes: 4, 3 and 1 of them are 50 %, 37.5 % and 12.5 %, which
// round halves up to 50, 38 and 13.
TEST(CountReports, ClassStrengthByGenderWithItsBar) {
    CountSchool s;
    EXPECT_EQ(
        classStrengthReport(s.store),
        (Json{
            {"rows",
             {{{"className", "Class 10"}, {"boys", 2}, {"girls", 0}, {"other", 1}, {"total", 3}, {"bar", 38}},
              {{"className", "Class 2"}, {"boys", 1}, {"girls", 1}, {"other", 2}, {"total", 4}, {"bar", 50}},
              {{"className", "Nursery"},
               {"boys", 0},
               {"girls", 1},
               {"other", 0},
               {"total", 1},
               {"bar", 13}}}},
            {"total", {{"boys", 3}, {"girls", 2}, {"total", 8}}}}));
}

TEST(CountReports, ClassStrengthOfASchoolWithoutStudents) {
    TempDir dir;
    RecordStore store(dir.file("db.sqlite"));
    store.add("classes", {{"name", "Class 1"}});
    EXPECT_EQ(classStrengthReport(store)["rows"][0]["bar"], 0);
}

TEST(CountReports, CasteCountsEveryClassListedWhateverTheFilter) {
    CountSchool s;
    auto counts = [](const Json& report) {
        std::vector<std::string> out;
        for (const auto& r : report["rows"])
            out.push_back(r["className"].get<std::string>() + " " + r["counts"].dump() + " " +
                          r["total"].dump());
        out.push_back(report["total"]["className"].get<std::string>() + " " +
                      report["total"]["counts"].dump() + " " + report["total"]["total"].dump());
        return out;
    };
    const auto all = casteCategoryReport(s.store, Json());
    EXPECT_EQ(all["categories"], (Json{"General", "OBC", "SC", "ST", "EWS", "Not Set"}));
    // The grand total also counts the student whose class is gone.
    EXPECT_EQ(counts(all), (std::vector<std::string>{"Class 10 [0,0,1,1,1,0] 3", "Class 2 [1,1,0,0,0,2] 4",
                                                     "Nursery [1,0,0,0,0,0] 1", "TOTAL [2,1,2,1,1,2] 9"}));
    EXPECT_EQ(counts(casteCategoryReport(s.store, Json(s.c10))),
              (std::vector<std::string>{"Class 10 [0,0,1,1,1,0] 3", "Class 2 [0,0,0,0,0,0] 0",
                                        "Nursery [0,0,0,0,0,0] 0", "TOTAL [0,0,1,1,1,0] 3"}));
}
