/*
 * Tests drive the students commands through the fixture's door by command name, with JSON
 * arguments, and check the JSON answers. They cover the register's order and photo addresses,
 * registration checks and CSV export, and the admission form's colour check and file naming. Each
 * test starts with its own records, so classes and students get ids 1, 2, 3 in the order they are
 * saved.
 */
#include "common/base64.h"
#include "door_fixture.h"

#include <gtest/gtest.h>

using namespace sorvint;
using namespace std::chrono;

class StudentsCommandsTest : public DoorTest {
  protected:
    // The clock is fixed at 04:00 UTC on 10 Jan 2026, which is why createdAt reads
    // "2026-01-10T04:00:00.000Z" and the CSV is named students_2026-01-10.csv.
    StudentsCommandsTest() : DoorTest([] { return sys_days{2026y / January / 10} + 4h; }) {}
};

TEST_F(StudentsCommandsTest, RegisterListsInOrderWithPhotoAddressesOnly) {
    auto c2 = door.invoke("saveClass", Json::array({{{"name", "Class 2"}}}));
    auto c10 = door.invoke("saveClass", Json::array({{{"name", "Class 10"}}}));
    const std::string photo = "data:image/jpeg;base64," + base64Encode("\xFF\xD8\xFF photo");
    for (const auto& [cls, roll] :
         std::vector<std::pair<Json, std::string>>{{c2, "10"}, {c2, "2"}, {c10, "1"}})
        door.invoke("saveStudent", Json::array({{{"classId", cls}, {"rollNo", roll}, {"photo", photo}}}));
    Json r = door.invoke("getStudentRegister", Json::array());
    // Classes sort by name as text, so "Class 10" (id 2) comes before "Class 2" (id 1), since '1'
    // sorts before '2'.
    EXPECT_EQ(r["classes"], Json::parse(R"([{"id":2,"name":"Class 10"},{"id":1,"name":"Class 2"}])"));
    ASSERT_EQ(r["students"].size(), 3u);
    // Students follow their class's order, then roll numbers as numbers: Class 10 roll 1 (id 3),
    // then Class 2 roll "2" (id 2), then roll "10" (id 1).
    EXPECT_EQ(r["students"][0]["id"], 3);
    EXPECT_EQ(r["students"][1]["id"], 2);
    EXPECT_EQ(r["students"][2]["id"], 1);
    for (const auto& s : r["students"])
        EXPECT_TRUE(s["photo"].get<std::string>().starts_with("photo/" + s["id"].dump() + "?v=")) << s;
    // The saved data URI never comes back; each photo is given as "photo/<id>?v=…" instead.
    EXPECT_EQ(r.dump().find("base64"), std::string::npos);
}

TEST_F(StudentsCommandsTest, SaveRegistrationAndCsvExportThroughTheDoor) {
    auto cls = door.invoke("saveClass", Json::array({{{"name", "Class 1"}}}));
    Json form = {{"name", "Asha"},     {"classId", cls},      {"rollNo", "1"},
                 {"gender", "Female"}, {"dob", "2018-01-02"}, {"phone", "9999999999"},
                 {"address", "Kota"},  {"fatherName", "F"},   {"motherName", "M"}};
    EXPECT_EQ(door.invoke("saveRegistration", Json::array({form})), 1);
    EXPECT_EQ(door.invoke("getStudent", Json::array({1}))["createdAt"], "2026-01-10T04:00:00.000Z");
    // Every refused field at once, each by name for the page and all in the readable message.
    auto bad = door.invokeWire(R"({"command":"saveRegistration","args":[{"name":"  ","phone":"abc"}]})");
    EXPECT_EQ(bad.status, 400);
    const Json answer = Json::parse(bad.body);
    // The messages are joined with "; " in form order, and the fields list below follows the same
    // order.
    EXPECT_EQ(answer["error"], "Full Name is required; Class is required; Roll No. is required; "
                               "Please select gender; Date of Birth is required; Parent Phone must be "
                               "a 10-digit mobile number or a landline number with its STD code; "
                               "Address is required; Father's Name is required; Mother's Name is "
                               "required");
    std::vector<std::string> fields;
    for (const auto& f : answer["fields"])
        fields.push_back(f["field"].get<std::string>());
    EXPECT_EQ(fields, (std::vector<std::string>{"name", "classId", "rollNo", "gender", "dob", "phone",
                                                "address", "fatherName", "motherName"}));
    EXPECT_EQ(answer["fields"][5]["message"],
              "Parent Phone must be a 10-digit mobile number or a landline number with its STD code");

    Json csv = door.invoke("exportStudentsCsv", Json::array());
    EXPECT_EQ(csv["fileName"], "students_2026-01-10.csv");
    // Fields left out of the form appear as "", the date of birth is written as "02 Jan 2018", and
    // the last column holds "—".
    EXPECT_TRUE(
        csv["text"].get<std::string>().ends_with("\n\"1\",\"Asha\",\"Class 1\",\"\",\"Female\",\"02 Jan "
                                                 "2018\",\"9999999999\",\"\",\"F\",\"M\",\"Kota\",\"—\""));
}

TEST_F(StudentsCommandsTest, AdmissionFormRefusesABackgroundThatIsNoColourAndNamesItsFile) {
    // A colour name, a colour followed by more CSS, and markup are all refused, and so is a
    // number.
    for (const char* bad : {"red", "#fff;background-image:url(x)", "\"><script>"})
        EXPECT_THROW(door.invoke("getAdmissionFormDocument", Json::array({bad})), RefusedError) << bad;
    EXPECT_THROW(door.invoke("getAdmissionFormDocument", Json::array({7})), RefusedError);
    // Each run of spaces or tabs becomes a single underscore, while markup in the name is kept as
    // it is.
    const std::pair<const char*, const char*> names[] = {
        {"Green Valley \t School", "AdmissionForm_Green_Valley_School.pdf"},
        {"Green  Valley <b>School</b>", "AdmissionForm_Green_Valley_<b>School</b>.pdf"},
        {"School Name", "AdmissionForm_School_Name.pdf"},
    };
    for (const auto& [school, file] : names)
        EXPECT_EQ(door.invoke("admissionFileName", Json::array({school})), file) << school;
    // Without a profile the form is headed and named "School Name".
    Json doc = door.invoke("getAdmissionFormDocument", Json::array());
    EXPECT_EQ(doc["fileName"], "AdmissionForm_School_Name.pdf");
    // The school name is shown in capitals in the form's heading.
    EXPECT_NE(doc["html"].get<std::string>().find(">SCHOOL NAME<"), std::string::npos);
}
