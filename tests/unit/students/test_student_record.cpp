/*
 * Tests `saveStudentRegistration`. It checks each form field against its rule and trims text. A
 * new student gets `createdAt`. An edit keeps what the form does not hold and gets `updatedAt`.
 * Every broken rule is reported together in one `FieldsRefusedError`. The store is written only
 * when the form passes. The last test covers the `isoMoment` and `trimmed` helpers the save relies
 * on.
 */
#include "common/base64.h"
#include "common/errors.h"
#include "common/form_text.h"
#include "students/student_record.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;
using namespace std::chrono;

namespace {

// Accepted as a photo, while a JPEG-labelled data URL with other content is refused below, so the
// check looks at the decoded bytes and not only the label.
const std::string kJpeg = "data:image/jpeg;base64," + base64Encode("\xFF\xD8\xFF\xE0 rest of a jpeg");

const std::string kNotPhoneParent =
    "Parent Phone must be a 10-digit mobile number or a landline number with its STD code";

// Passes every rule. The padded name and roll number show trimming on save.
Json completeForm(std::int64_t classId) {
    return {{"name", "  Ramesh Kumar "},
            {"classId", classId},
            {"rollNo", " 12 "},
            {"gender", "Male"},
            {"dob", "2015-06-01"},
            {"phone", "9876543210"},
            {"address", "12, Station Road, Kota"},
            {"fatherName", "Suresh"},
            {"motherName", "Sunita"}};
}

// Returns the refusal message, or "(accepted)" when the save goes through. Exceptions that are not
// `RefusedError` escape the helper.
std::string refusal(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const RefusedError& e) {
        return e.what();
    }
    return "(accepted)";
}

} // namespace

// Members are built in declaration order: `dir`, then `store` on a file in it, then `classId`
// added to that store. Reordering breaks setup.
class StudentRecordTest : public ::testing::Test {
  protected:
    TempDir dir;
    RecordStore store{dir.file("db.sqlite")};
    std::int64_t classId = store.add("classes", {{"name", "Class 5"}});
    // Milliseconds are set so the stored stamp shows they are kept (".123").
    system_clock::time_point day1 = sys_days{2025y / April / 5} + 10h + 20min + 30s + 123ms;
    system_clock::time_point day2 = sys_days{2025y / July / 1} + 9h;
};

TEST_F(StudentRecordTest, NewStudentHoldsEveryFieldTrimmedWithCreatedAt) {
    Json form = completeForm(classId);
    // Keys that are not form fields are dropped, not stored.
    form["somethingElse"] = "ignored";
    auto id = saveStudentRegistration(store, form, day1);
    Json s = *store.get("students", id);
    EXPECT_EQ(s["name"], "Ramesh Kumar");
    EXPECT_EQ(s["rollNo"], "12");
    EXPECT_EQ(s["classId"], classId);
    EXPECT_TRUE(s["classId"].is_number_integer());
    EXPECT_EQ(s["createdAt"], "2025-04-05T10:20:30.123Z");
    EXPECT_FALSE(s.contains("updatedAt"));
    EXPECT_FALSE(s.contains("somethingElse"));
    // A new record gets defaults for fields the form left out.
    EXPECT_EQ(s["specialAttention"], "No");
    EXPECT_EQ(s["photo"], "");
    for (const auto& f : studentFormFields())
        EXPECT_TRUE(s.contains(f.name)) << f.name;
    // The record holds exactly the form fields plus `id` and `createdAt`, with no `updatedAt` on a
    // first save.
    EXPECT_EQ(s.size(), studentFormFields().size() + 2); // + id, createdAt
}

TEST_F(StudentRecordTest, EditKeepsWhatTheFormDoesNotHold) {
    Json form = completeForm(classId);
    form["photo"] = kJpeg;
    auto id = saveStudentRegistration(store, form, day1);
    Json promoted = *store.get("students", id);
    // These fields are set outside the registration form and must survive an edit.
    promoted["prevClassId"] = 3;
    promoted["promotedTo"] = "Class 5";
    promoted["session"] = "2025-26";
    store.put("students", promoted);

    Json edit = completeForm(classId);
    edit["id"] = id;
    edit["name"] = "Ramesh K.";
    edit["photo"] = "photo/" + std::to_string(id) + "?v=0000abcd"; // the listed address: keep the photo
    edit["specialAttention"] = "Yes";
    edit["specialDetails"] = " needs a front seat ";
    // An edit returns the id it was given and writes no second record.
    EXPECT_EQ(saveStudentRegistration(store, edit, day2), id);
    Json s = *store.get("students", id);
    EXPECT_EQ(s["name"], "Ramesh K.");
    EXPECT_EQ(s["createdAt"], "2025-04-05T10:20:30.123Z");
    // `updatedAt` comes from the edit's time. `createdAt` stays from the first save.
    EXPECT_EQ(s["updatedAt"], "2025-07-01T09:00:00.000Z");
    EXPECT_EQ(s["prevClassId"], 3);
    EXPECT_EQ(s["promotedTo"], "Class 5");
    EXPECT_EQ(s["session"], "2025-26");
    EXPECT_EQ(s["photo"], kJpeg);
    // Free text is trimmed on edit as well as on add.
    EXPECT_EQ(s["specialDetails"], "needs a front seat");
    EXPECT_EQ(store.count("students"), 1);
}

TEST_F(StudentRecordTest, EditOfAMissingStudentWritesNothing) {
    Json edit = completeForm(classId);
    edit["id"] = 42;
    // Editing an id with no record is refused, never turned into a new record.
    EXPECT_EQ(refusal([&] { saveStudentRegistration(store, edit, day1); }),
              "No student with id 42 exists; it may have been deleted");
    edit["id"] = "abc";
    // A non-numeric id is refused with a message about whole numbers.
    EXPECT_NE(refusal([&] { saveStudentRegistration(store, edit, day1); }).find("whole number"),
              std::string::npos);
    EXPECT_EQ(store.count("students"), 0);
}

TEST_F(StudentRecordTest, EachRuleRefusesWithAClearMessage) {
    struct Case {
        const char* field;
        Json value;
        std::string message;
    };
    const auto kNotPhone = [](const std::string& label) {
        return label + " must be a 10-digit mobile number or a landline number with its STD code";
    };
    const std::string longName(101, 'a');
    // Each case changes one field of a valid form, so the message shows that field's rule alone.
    // Whitespace-only text (tabs, no-break or ideographic spaces, newlines) counts as empty. Dates
    // must be real ISO days. Phone and Aadhar checks look at the digits as well as the length.
    // Choices match case-sensitively. A class id must be a whole number of a class that exists.
    const Case cases[] = {
        {"name", "   ", "Full Name is required"},
        {"name", "\t\u00A0\u3000", "Full Name is required"},
        {"name", longName, "Full Name is too long (at most 100 characters)"},
        {"rollNo", "", "Roll No. is required"},
        {"rollNo", std::string(21, '9'), "Roll No. is too long (at most 20 characters)"},
        {"section", "Section A of the morning shift", "Section is too long (at most 20 characters)"},
        {"dob", nullptr, "Date of Birth is required"},
        {"dob", "2015-02-30", "Date of Birth must be a date (YYYY-MM-DD)"},
        {"dob", "01/06/2015", "Date of Birth must be a date (YYYY-MM-DD)"},
        {"admissionDate", "tomorrow", "Admission Date must be a date (YYYY-MM-DD)"},
        {"phone", " ", "Parent Phone is required"},
        {"phone", "+91 98765 43210 1", "Parent Phone is too long (at most 16 characters)"},
        {"phone", "98765432101", kNotPhone("Parent Phone")},
        {"phone", "987654321", kNotPhone("Parent Phone")},
        {"phone", "2304567", kNotPhone("Parent Phone")},
        {"phone", "0141--2304567", kNotPhone("Parent Phone")},
        {"phone", "98765x4321", kNotPhone("Parent Phone")},
        {"phone", "0000000000", kNotPhone("Parent Phone")},
        {"fatherPhone", "+91 0141 2304567", kNotPhone("Father's Phone")},
        {"motherPhone", "12345", kNotPhone("Mother's Phone")},
        {"aadhar", "1234567890123", "Aadhar No. must be 12 digits"},
        {"aadhar", "1234 5678 901", "Aadhar No. must be 12 digits"},
        {"aadhar", "1234-5678-9012", "Aadhar No. must be 12 digits"},
        {"aadhar", "1234 5678 9012 3", "Aadhar No. is too long (at most 14 characters)"},
        {"address", "  \n ", "Address is required"},
        {"fatherName", "", "Father's Name is required"},
        {"motherName", "", "Mother's Name is required"},
        {"gender", "", "Please select gender"},
        {"gender", nullptr, "Please select gender"},
        {"gender", "male", "Gender must be one of the listed choices"},
        {"bloodGroup", "Z+", "Blood Group must be one of the listed choices"},
        {"fatherEdu", "PhD", "Father's Education must be one of the listed choices"},
        {"casteCategory", "Other", "Caste Category must be one of the listed choices"},
        {"email", "not an address", "Parent Email is not a valid e-mail address"},
        {"email", "a@b..c", "Parent Email is not a valid e-mail address"},
        {"email", "a@-b.in", "Parent Email is not a valid e-mail address"},
        {"classId", "", "Class is required"},
        {"classId", "abc", "Class must be chosen from the list"},
        {"classId", 2.5, "Class must be chosen from the list"},
        {"classId", 999, "The chosen class no longer exists; choose the class again"},
        {"name", Json::array({"x"}), "Full Name must be text"},
        {"photo", "C:\\photos\\a.jpg", "Photo must be a JPEG or PNG image"},
        {"photo", "\\\\host\\share\\a.jpg", "Photo must be a JPEG or PNG image"},
        {"photo", "data:image/jpeg;base64,PHN2Zz4=", "Photo must be a JPEG or PNG image"},
        {"photo", "data:text/html;base64,PGI+", "Photo must be a JPEG or PNG image"},
        {"photo", "photo/1", "Photo must be a JPEG or PNG image"},
        {"photo", "data:image/jpeg;base64," + base64Encode("\xFF\xD8\xFF" + std::string(520000, 'x')),
         "Photo is too large (at most 500 KB once resized)"},
        {"medicalRemarks", std::string(1001, 'x'), "Medical Remarks is too long (at most 1000 characters)"},
    };
    for (const auto& c : cases) {
        Json form = completeForm(classId);
        form[c.field] = c.value;
        EXPECT_EQ(refusal([&] { saveStudentRegistration(store, form, day1); }), c.message)
            << c.field << " = " << c.value.dump();
    }
    // No refused save leaves a record behind.
    EXPECT_EQ(store.count("students"), 0);
}

TEST_F(StudentRecordTest, EveryRefusedFieldIsToldAtOnceNotOnlyTheFirst) {
    Json form = completeForm(classId);
    // Five fields break rules at once: blank name, missing gender, a non-phone, a bad e-mail and a
    // short Aadhar.
    form["name"] = " ";
    form.erase("gender");
    form["phone"] = "abc";
    form["email"] = "not an address";
    form["aadhar"] = "12";
    try {
        saveStudentRegistration(store, form, day1);
        ADD_FAILURE() << "accepted";
    } catch (const FieldsRefusedError& e) {
        std::vector<std::pair<std::string, std::string>> got;
        // Each problem carries its field key and message, so a form can mark every field at once.
        for (const auto& p : e.problems)
            got.emplace_back(p.field, p.message);
        // In form order, each field with the first rule it breaks.
        EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                           {"name", "Full Name is required"},
                           {"gender", "Please select gender"},
                           {"aadhar", "Aadhar No. must be 12 digits"},
                           {"phone", kNotPhoneParent},
                           {"email", "Parent Email is not a valid e-mail address"}}));
        // `what()` joins the messages with "; " in the same order as `problems`.
        EXPECT_EQ(std::string(e.what()), "Full Name is required; Please select gender; Aadhar No. must be "
                                         "12 digits; " +
                                             kNotPhoneParent +
                                             "; Parent Email is not a valid e-mail address");
    }
    EXPECT_EQ(store.count("students"), 0);
}

TEST_F(StudentRecordTest, AcceptedValues) {
    struct Case {
        const char* field;
        Json value;
        Json stored;
    };
    // Accepted inputs and the stored value each becomes. A numeric string class id is stored as an
    // integer, a numeric roll number as text, and text is trimmed. Length counts characters, so
    // 100 Devanagari or ASCII letters both pass. Aadhar may use spaces between its digit groups.
    // An unknown `specialAttention` value is stored as "No" rather than refused.
    const Case cases[] = {
        {"classId", std::to_string(classId), classId},
        {"rollNo", 7, "7"},
        {"name", std::string(100, 'a'), std::string(100, 'a')},
        {"name", "राम <b>\"x\"</b>", "राम <b>\"x\"</b>"}, // characters, not bytes; markup kept as text
        {"aadhar", "123456789012", "123456789012"},
        {"aadhar", " 1234 5678 9012 ", "1234 5678 9012"},
        {"phone", "0141-2304567", "0141-2304567"},
        {"phone", "+91 98290 12345", "+91 98290 12345"},
        {"phone", "+919829012345", "+919829012345"},
        {"phone", "09829012345", "09829012345"},
        {"fatherPhone", "0291 2345678", "0291 2345678"},
        {"motherPhone", "011-23456789", "011-23456789"},
        {"fatherPhone", "(0141) 2304567", "(0141) 2304567"},
        {"email", " parent.name+tag@mail.example.in ", "parent.name+tag@mail.example.in"},
        {"email", "", ""},
        {"admissionDate", "", ""},
        {"dob", "2016-02-29", "2016-02-29"},
        {"specialAttention", "maybe", "No"},
        {"bloodGroup", "AB-", "AB-"},
        {"fatherEdu", "Post Graduate", "Post Graduate"},
        {"photo", kJpeg, kJpeg},
        {"address", " 12, Station Road\nKota ", "12, Station Road\nKota"},
    };
    for (const auto& c : cases) {
        Json form = completeForm(classId);
        form[c.field] = c.value;
        // Each case saves its own new student, so earlier cases cannot affect later ones.
        auto id = saveStudentRegistration(store, form, day1);
        EXPECT_EQ(store.get("students", id)->at(c.field), c.stored) << c.field << " = " << c.value.dump();
    }
}

TEST_F(StudentRecordTest, DateOfBirthNotAfterThePagesToday) {
    const auto today = CalendarDay::parse("2025-08-16");
    Json form = completeForm(classId);
    form["dob"] = "2025-08-17";
    // The optional fourth argument is the page's "today". A birth date one day after it is
    // refused.
    EXPECT_EQ(refusal([&] { saveStudentRegistration(store, form, day1, today); }),
              "Date of Birth cannot be in the future");
    form["dob"] = "2025-08-16";
    // A birth date equal to that today is accepted.
    EXPECT_EQ(refusal([&] { saveStudentRegistration(store, form, day1, today); }), "(accepted)");
}

TEST_F(StudentRecordTest, StoredRecordsAreCheckedOnlyWhenSavedAgain) {
    // A number stored before the phone rule existed stays; saving the student again asks for a
    // proper one.
    Json old = completeForm(classId);
    old["phone"] = "98765";
    old["gender"] = "Male";
    // `store.add` writes straight to the store without the registration rules, so the short phone
    // is kept as stored.
    const auto id = store.add("students", old);
    EXPECT_EQ(store.get("students", id)->at("phone"), "98765");
    Json edit = completeForm(classId);
    edit["id"] = id;
    edit["phone"] = "98765";
    // Saving the student again runs every rule, so the old phone now blocks the edit.
    EXPECT_EQ(refusal([&] { saveStudentRegistration(store, edit, day2); }), kNotPhoneParent);
    edit["phone"] = "9876543210";
    EXPECT_EQ(saveStudentRegistration(store, edit, day2), id);
}

TEST(StudentRecordText, IsoMomentAndTrim) {
    // Always UTC with three millisecond digits and a "Z" suffix, so a whole second still prints
    // ".000".
    EXPECT_EQ(isoMoment(sys_days{2026y / December / 31} + 23h + 59min + 59s + 999ms),
              "2026-12-31T23:59:59.999Z");
    EXPECT_EQ(isoMoment(sys_days{2000y / January / 1}), "2000-01-01T00:00:00.000Z");
    // No-break and em spaces count as whitespace at the ends, while the inner space stays.
    EXPECT_EQ(trimmed(" \u00A0 a b \u2003\n"), "a b");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmed("राम"), "राम");
}
