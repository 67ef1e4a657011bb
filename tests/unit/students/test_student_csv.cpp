/*
 * Checks the student register export: `studentRegisterCsv` turns every stored student into one
 * quoted CSV line under a fixed heading, and `studentRegisterCsvName` names the file. Students are
 * added straight into a fresh `RecordStore` so the exact bytes can be compared.
 */
#include "students/student_csv.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;
using namespace std::chrono;

// Rows come out in insertion order (roll 10 before roll 2), not roll order. Inner quotes are
// doubled, each comma in an address becomes a space, and markup is kept as text. A class id that
// no class has gives an empty Class cell. An empty or missing date shows as "—", the photo is not
// exported, and the last line has no trailing newline.
TEST(StudentCsv, WholeSchoolInKeyOrderByteForByte) {
    TempDir dir;
    RecordStore store(dir.file("db.sqlite"));
    auto c2 = store.add("classes", {{"name", "Class 2"}});
    auto c10 = store.add("classes", {{"name", "Class 10"}});
    store.add("students", {{"rollNo", "10"},
                           {"name", "Ram \"Raju\" Kumar"},
                           {"classId", c2},
                           {"section", "A"},
                           {"gender", "Male"},
                           {"dob", "2015-06-01"},
                           {"phone", "9876543210"},
                           {"email", "p@x.in"},
                           {"fatherName", "Suresh"},
                           {"motherName", "Sunita"},
                           {"address", "12, Station Road, Kota"},
                           {"admissionDate", ""},
                           {"photo", "data:image/jpeg;base64,/9j/"}});
    store.add("students", {{"rollNo", "2"},
                           {"name", "<b>Sita</b>"},
                           {"classId", c10},
                           {"admissionDate", "2025-04-05T20:00:00.000Z"}});
    store.add("students", {{"name", "Gone class"}, {"classId", 77}, {"address", "a,b"}});
    const std::string expected =
        "\"Roll "
        "No\",\"Name\",\"Class\",\"Section\",\"Gender\",\"DOB\",\"Phone\",\"Email\",\"Father\",\"Mother\","
        "\"Address\",\"Admission Date\"\n"
        "\"10\",\"Ram \"\"Raju\"\" Kumar\",\"Class 2\",\"A\",\"Male\",\"01 Jun "
        "2015\",\"9876543210\",\"p@x.in\","
        "\"Suresh\",\"Sunita\",\"12  Station Road  Kota\",\"—\"\n"
        "\"2\",\"<b>Sita</b>\",\"Class 10\",\"\",\"\",\"—\",\"\",\"\",\"\",\"\",\"\",\"06 Apr 2025\"\n"
        "\"\",\"Gone class\",\"\",\"\",\"\",\"—\",\"\",\"\",\"\",\"\",\"a b\",\"—\"";
    // An admission moment late in the UTC evening is the next day in India.
    EXPECT_EQ(studentRegisterCsv(store, 330), expected);
    // With a zero offset, 20:00 UTC stays on 05 Apr. With 330 minutes it moves to 01:30 on 06 Apr,
    // as the exact comparison above shows.
    EXPECT_NE(studentRegisterCsv(store, 0).find("\"05 Apr 2025\""), std::string::npos);

    RecordStore empty(dir.file("empty.sqlite"));
    // A store with no students still yields the heading line, with no newline after it.
    EXPECT_EQ(studentRegisterCsv(empty, 330), expected.substr(0, expected.find('\n')));
}

// At 23:50 UTC the name still uses that UTC date, so no local offset applies here.
TEST(StudentCsv, FileNameTakesTheUtcDay) {
    EXPECT_EQ(studentRegisterCsvName(sys_days{2026y / December / 15} + 23h + 50min),
              "students_2026-12-15.csv");
}
