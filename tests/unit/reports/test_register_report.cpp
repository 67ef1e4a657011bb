#include "reports/register_report.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;
using namespace std::chrono;

namespace {

struct RegisterSchool {
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
    std::int64_t c2 = store.add("classes", {{"name", "Class 2"}});
    std::int64_t c10 = store.add("classes", {{"name", "Class 10"}});
};

} // namespace

// Class name in plain text order (Class 10 before Class 2), then roll numbers in natural order (2
// before 10, no roll number first); a student whose class is gone sorts under an empty name.
TEST(RegisterReport, ClassNameThenNaturalRollOrderAndTheFilter) {
    RegisterSchool s;
    const std::vector<std::pair<std::string, Json>> students = {
        {"Asha", {{"rollNo", "10"}, {"classId", s.c2}}}, {"Bina", {{"rollNo", "2"}, {"classId", s.c2}}},
        {"Chetan", {{"rollNo", 3}, {"classId", s.c10}}}, {"Dev", {{"classId", s.c2}}},
        {"Esha", {{"rollNo", "1"}, {"classId", 99}}},    {"Farid", {{"rollNo", "1"}, {"classId", "1"}}},
    };
    for (auto [name, record] : students) {
        record["name"] = name;
        s.store.add("students", record);
    }
    auto names = [&](const Json& filter) {
        std::vector<std::string> out;
        const Json report = studentRegisterReport(s.store, filter, 330);
        for (const auto& r : report["rows"])
            out.push_back(r["name"].get<std::string>() + "/" + r["className"].get<std::string>() + "/" +
                          r["rollNo"].get<std::string>());
        return out;
    };
    EXPECT_EQ(names(Json()),
              (std::vector<std::string>{"Esha/—/1", "Farid/—/1", "Chetan/Class 10/3", "Dev/Class 2/—",
                                        "Bina/Class 2/2", "Asha/Class 2/10"}));
    // The class filter compares by type and value: the text "1" is not class 1.
    EXPECT_EQ(names(Json(s.c2)),
              (std::vector<std::string>{"Dev/Class 2/—", "Bina/Class 2/2", "Asha/Class 2/10"}));
    EXPECT_EQ(studentRegisterReport(s.store, Json(12345), 330),
              (Json{{"rows", Json::array()}, {"total", 0}, {"studentIds", Json::array()}}));
}

TEST(RegisterReport, ARowAsTheTableShowsIt) {
    RegisterSchool s;
    const std::string longAddress =
        "मकान 12, स्टेशन रोड, कोटा, राजस्थान — a long way down the road past the mill";
    s.store.add("students", {{"name", "Ravi"},
                             {"rollNo", "7"},
                             {"classId", s.c2},
                             {"gender", "Male"},
                             {"dob", "2015-06-01"},
                             {"fatherName", "Mohan"},
                             {"phone", 9829011111LL},
                             {"address", longAddress},
                             {"srNo", ""}});
    const Json row = studentRegisterReport(s.store, Json(), 330)["rows"][0];
    EXPECT_EQ(row, (Json{{"rollNo", "7"},
                         {"name", "Ravi"},
                         {"className", "Class 2"},
                         {"gender", "Male"},
                         {"dob", "01 Jun 2015"},
                         {"fatherName", "Mohan"},
                         {"phone", "9829011111"},
                         {"address", row["address"]},
                         {"srNo", "—"}}));
    // Sixty characters, not bytes: a Devanagari address is never cut inside a letter.
    const auto address = row["address"].get<std::string>();
    EXPECT_EQ(longAddress.rfind(address, 0), 0u);
    std::size_t characters = 0;
    for (unsigned char c : address)
        characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, 60u);
}

TEST(RegisterReport, CsvByteForByte) {
    RegisterSchool s;
    s.store.add("students", {{"rollNo", "10"},
                             {"name", "Ram \"Raju\" Kumar"},
                             {"classId", s.c2},
                             {"gender", "Male"},
                             {"dob", "2015-06-01"},
                             {"fatherName", "Suresh"},
                             {"motherName", "Sunita"},
                             {"phone", "9876543210"},
                             {"address", "12, Station Road,\nKota"},
                             {"srNo", "SR/7"},
                             {"casteCategory", "OBC"},
                             {"bloodGroup", "B+"},
                             {"admissionDate", "2025-04-05T20:00:00.000Z"},
                             {"photo", "data:image/jpeg;base64,/9j/"}});
    s.store.add("students", {{"rollNo", 2}, {"name", "Gone class"}, {"classId", 77}});
    const std::string expected =
        "\"Roll No\",\"Name\",\"Class\",\"Gender\",\"DOB\",\"Father\",\"Mother\",\"Phone\",\"Address\","
        "\"SR No.\",\"Caste\",\"Blood Group\",\"Admission Date\"\n"
        "\"2\",\"Gone class\",\"\",\"\",\"—\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"—\"\n"
        "\"10\",\"Ram \"\"Raju\"\" Kumar\",\"Class 2\",\"Male\",\"01 Jun 2015\",\"Suresh\",\"Sunita\","
        "\"9876543210\",\"12, Station Road,\nKota\",\"SR/7\",\"OBC\",\"B+\",\"06 Apr 2025\"";
    auto csvOfRun = [&](const Json& classFilter) {
        return studentRegisterReportCsv(
            s.store,
            studentRegisterReport(s.store, classFilter, 330)["studentIds"].get<std::vector<std::int64_t>>(),
            330);
    };
    // An admission moment late in the UTC evening is the next day in India.
    EXPECT_EQ(csvOfRun(Json()), expected);
    EXPECT_EQ(csvOfRun(Json(s.c10)), expected.substr(0, expected.find('\n')));
}

// The CSV is the register as it was run: a student added afterwards is not in it, one deleted
// afterwards is left out, and the rows keep the order of the run.
TEST(RegisterReport, TheCsvHoldsNoStudentAddedAfterTheReportRan) {
    RegisterSchool s;
    const auto ravi = s.store.add("students", {{"name", "Ravi"}, {"rollNo", "2"}, {"classId", s.c2}});
    const auto gone = s.store.add("students", {{"name", "Gone"}, {"rollNo", "3"}, {"classId", s.c2}});
    s.store.add("students", {{"name", "Asha"}, {"rollNo", "1"}, {"classId", s.c10}});
    const Json run = studentRegisterReport(s.store, Json(s.c2), 330);
    EXPECT_EQ(run["studentIds"], (Json{ravi, gone}));
    s.store.add("students", {{"name", "Late"}, {"rollNo", "1"}, {"classId", s.c2}});
    s.store.remove("students", gone);
    const std::string csv =
        studentRegisterReportCsv(s.store, run["studentIds"].get<std::vector<std::int64_t>>(), 330);
    EXPECT_EQ(csv.substr(csv.find('\n') + 1),
              "\"2\",\"Ravi\",\"Class 2\",\"\",\"—\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"—\"");
}

TEST(RegisterReport, FileNameIsTheReportOnScreenAndTheUtcDay) {
    // 00:20 on 16 December in India is still the 15th in UTC.
    const auto now = sys_days{2026y / December / 15} + 18h + 50min;
    EXPECT_EQ(reportCsvName("fee-due", now), "report_fee-due_2026-12-15.csv");
    EXPECT_EQ(reportCsvName("student-list", now), "report_student-list_2026-12-15.csv");
    for (const char* key :
         {"student-list", "class-strength", "fee-due", "fee-collection", "caste-report", "marks-summary"})
        EXPECT_TRUE(isReportKey(key)) << key;
    for (const char* key : {"", "../x", "student-list/", "Fee-due"})
        EXPECT_FALSE(isReportKey(key)) << key;
}
