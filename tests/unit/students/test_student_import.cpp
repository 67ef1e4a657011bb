/*
 * Tests the student import path. `matchColumns` maps headings to fields and `readDayFirstDate`
 * reads dates. `previewStudentImport` reports what an import would do without writing.
 * `importStudents` writes the rows and records the import so that `undoLastStudentImport` can
 * reverse it while nothing has touched the result since. `ImportChoice`, built directly or by
 * `importChoiceOf`, carries the clerk's column mapping, the classes to create and whether matches
 * are updated or skipped. Most tests share a fixture whose store starts with one class, "Class 5".
 */
#include "common/errors.h"
#include "store/accessors.h"
#include "store/restore.h"
#include "store/undo_change.h"
#include "students/import_columns.h"
#include "students/student_csv.h"
#include "students/student_import.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace sorvint;

namespace {

// Stamped as `createdAt` and `updatedAt` on the records a run writes.
const std::string kNow = "2026-06-10T05:00:00.000Z";
// The day against which a date of birth counts as "in the future".
const CalendarDay kToday{2026, 6, 10};
// The export's headings, unquoted, so matching does not depend on quoting.
const std::string kHead =
    "Roll No,Name,Class,Section,Gender,DOB,Phone,Email,Father,Mother,Address,Admission Date";

// A row of the export's shape with the usual good values; `change` replaces cells by heading.
std::string row(std::map<std::string, std::string> change = {}) {
    // Every default passes each rule. Email and Admission Date are left empty because neither is
    // required.
    std::map<std::string, std::string> cells = {{"Roll No", "1"},
                                                {"Name", "Asha Verma"},
                                                {"Class", "Class 5"},
                                                {"Section", "A"},
                                                {"Gender", "Female"},
                                                {"DOB", "05/04/2015"},
                                                {"Phone", "9829012345"},
                                                {"Email", ""},
                                                {"Father", "Ramesh Verma"},
                                                {"Mother", "Sunita Verma"},
                                                {"Address", "Station Road Kota"},
                                                {"Admission Date", ""}};
    // Keys outside the twelve headings below are stored but never written, so a typo in `change`
    // silently leaves the default in place.
    for (auto& [k, v] : change)
        cells[k] = v;
    std::string line;
    for (const char* h : {"Roll No", "Name", "Class", "Section", "Gender", "DOB", "Phone", "Email", "Father",
                          "Mother", "Address", "Admission Date"})
        line += (line.empty() ? "\"" : ",\"") + cells[h] + "\"";
    return line;
}

// `create` names the classes the clerk ticked for creation. `update` makes rows matching a stored
// student update that student instead of being skipped.
ImportChoice choice(std::set<std::string> create = {}, bool update = false) {
    ImportChoice c;
    c.createClasses = std::move(create);
    c.updateExisting = update;
    return c;
}

using Snapshot = std::map<std::string, std::map<std::int64_t, std::string>>;
// Copies the raw stored text of every table in the schema, keyed by table and id, so two snapshots
// compare equal only if nothing at all changed.
Snapshot snapshot(RecordStore& store) {
    Snapshot out;
    for (const auto& s : storeSchema())
        store.forEachRaw(s.name, [&](std::int64_t id, std::string_view text) { out[s.name][id] = text; });
    return out;
}

// `dir` is declared before `store`, and members are built in declaration order, so the directory
// exists when the store opens its file. Reordering them would break construction.
class StudentImport : public ::testing::Test {
  protected:
    // Each test starts with exactly one class. Its id is kept in `class5` for checks on `classId`.
    StudentImport() : store(dir.file("db.sqlite")) { class5 = store.add("classes", {{"name", "Class 5"}}); }
    // A preview runs the same checks as an import but writes nothing, so it needs no timestamp.
    Json preview(const std::string& csv, const ImportChoice& c = {}) {
        return previewStudentImport(store, csv, c, kToday);
    }
    Json run(const std::string& csv, const ImportChoice& c = {}) {
        return importStudents(store, csv, c, kToday, kNow);
    }
    TempDir dir;
    RecordStore store;
    std::int64_t class5 = 0;
};

} // namespace

// Matching ignores case, punctuation such as "." and "'", and surrounding spaces. A heading no
// field claims maps to "". "Father's Phone" goes to its own field rather than to `phone`.
TEST(ImportColumns, HeadingsFindTheirFields) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Roll No", "rollNo"},
        {"Roll Number", "rollNo"},
        {"ROLL NO.", "rollNo"},
        {"Student Name", "name"},
        {"Name", "name"},
        {"Class", "className"},
        {"Father's Name", "fatherName"},
        {"Father", "fatherName"},
        {"Mother's Name", "motherName"},
        {"DOB", "dob"},
        {"D.O.B.", "dob"},
        {"Date of Birth", "dob"},
        {"Mobile", "phone"},
        {"Mobile No", "phone"},
        {"Parent Phone", "phone"},
        {"Father's Phone", "fatherPhone"},
        {"E-mail", "email"},
        {"Admission Date", "admissionDate"},
        {"Aadhaar No", "aadhar"},
        {"SR / Enrollment No.", "srNo"},
        {"Sex", "gender"},
        {" blood group ", "bloodGroup"},
        {"Remarks", ""},
        {"Line", ""},
    };
    // Each heading is tested alone, so no other column can claim the field first.
    for (const auto& [heading, field] : cases)
        EXPECT_EQ(matchColumns({heading}), std::vector<std::string>{field}) << heading;
    // A field goes to the first column that names it.
    EXPECT_EQ(matchColumns({"Name", "Student Name", "Phone", "Mobile"}),
              (std::vector<std::string>{"name", "", "phone", ""}));
    // The export's own headings, in order.
    EXPECT_EQ(matchColumns(studentRegisterCsvHeadings()),
              (std::vector<std::string>{"rollNo", "name", "className", "section", "gender", "dob", "phone",
                                        "email", "fatherName", "motherName", "address", "admissionDate"}));
}

// Day comes before month whichever separator is used ("/", "-", "."). Month names may be
// abbreviated, "Sept" included, and a trailing time is dropped. Blank, whitespace or "—" read as
// an empty date. Impossible days, two-digit years, a missing year or an unknown month give
// `nullopt`.
TEST(ImportColumns, DatesReadDayFirst) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"05/04/2015", "2015-04-05"},
        {"5-4-2015", "2015-04-05"},
        {"5.4.2015", "2015-04-05"},
        {"2015-04-05", "2015-04-05"},
        {"05 Apr 2015", "2015-04-05"},
        {"5-April-2015", "2015-04-05"},
        {"05-SEP-2015", "2015-09-05"},
        {"5 Sept 2015", "2015-09-05"},
        {"29/02/2016", "2016-02-29"},
        {"05/04/2015 00:00", "2015-04-05"},
        {"2015-04-05T00:00:00", "2015-04-05"},
        {"", ""},
        {"—", ""},
        {"  ", ""},
        {"31/04/2015", std::nullopt},
        {"29/02/2015", std::nullopt},
        {"05/04/15", std::nullopt},
        {"13/13/2015", std::nullopt},
        {"April 5", std::nullopt},
        {"5 Ap 2015", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    // An empty string in `day` means "no date given", which differs from `nullopt` (unreadable).
    for (const auto& [text, day] : cases)
        EXPECT_EQ(readDayFirstDate(text), day) << text;
}

TEST_F(StudentImport, BadRowsGiveTheirLineAndReason) {
    // Each row stands alone (its own name and roll number) but for the one thing wrong with it.
    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> bad = {
        {{{"Name", ""}}, "Full Name is required"},
        {{{"Class", "Class 9"}}, "Class \u201CClass 9\u201D is not in the school: tick it to create it"},
        {{{"Class", ""}}, "Class is required"},
        {{{"Roll No", " "}}, "Roll No. is required"},
        {{{"DOB", "31/02/2015"}},
         "Date of Birth \u201C31/02/2015\u201D is not a date that can be read (write it as 05/04/2015)"},
        {{{"Admission Date", "someday"}},
         "Admission Date \u201Csomeday\u201D is not a date that can be read"},
        {{{"DOB", ""}}, "Date of Birth is required"},
        {{{"DOB", "01/01/2030"}}, "Date of Birth cannot be in the future"},
        {{{"Gender", ""}}, "Gender is missing"},
        {{{"Gender", "Boy?"}}, "Gender must be one of the listed choices"},
        {{{"Phone", "12345"}}, "Parent Phone must be a 10-digit mobile number"},
        {{{"Email", "asha@"}}, "Parent Email is not a valid e-mail address"},
        {{{"Father", ""}}, "Father's Name is required"},
        {{{"Address", ""}}, "Address is required"},
        {{{"Name", std::string(101, 'a')}}, "Full Name is too long (at most 100 characters)"},
        {{{"Section", std::string(21, 'B')}}, "Section is too long (at most 20 characters)"},
    };
    std::string csv = kHead + "\n\n" + row(); // a blank line: the good row is line 3
    for (std::size_t i = 0; i < bad.size(); ++i) {
        auto cells = bad[i].first;
        // `emplace` does not overwrite, so a case that sets Name or Roll No keeps its broken value
        // and only the other rows get a unique one.
        cells.emplace("Roll No", std::to_string(i + 10));
        cells.emplace("Name", "Student " + std::to_string(i));
        csv += "\n" + row(cells);
    }
    const Json p = preview(csv);
    // One error per bad row: each row carries exactly one fault, so one reason each.
    ASSERT_EQ(p["errors"].size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(p["errors"][i]["line"], i + 4) << bad[i].second;
        const std::string reason = p["errors"][i]["reason"];
        // Only the start is compared, since some reasons carry extra guidance after it.
        EXPECT_EQ(reason.substr(0, bad[i].second.size()), bad[i].second);
    }
    EXPECT_EQ(p["errorCount"], bad.size());
    // `rows` counts data rows only. The blank line is not a row.
    EXPECT_EQ(p["rows"], bad.size() + 1);
    EXPECT_EQ(p["adding"], 1);
    EXPECT_EQ(p["missing"], Json::array());
    // `first` holds rows as parsed: the day-first DOB is already in ISO form and the class is
    // still a name.
    EXPECT_EQ(p["first"][0]["name"], "Asha Verma");
    EXPECT_EQ(p["first"][0]["dob"], "2015-04-05");
    EXPECT_EQ(p["first"][0]["className"], "Class 5");
    // An unknown class is listed once with how many rows name it. `create` is false because it was
    // not ticked, which is also why its row is an error.
    EXPECT_EQ(p["newClasses"], Json::parse(R"([{"name":"Class 9","rows":1,"create":false}])"));

    // The skipped rows come back as a file to mend, with their line and reason.
    const Json done = run(csv);
    // The run writes the one good row and skips every bad one without refusing the whole file.
    EXPECT_EQ(done["added"], 1);
    EXPECT_EQ(done["skipped"], bad.size());
    // The skipped file repeats the export headings and adds Line and Reason columns, so the clerk
    // can mend the rows and import them again.
    const std::string skipped = done["skippedCsv"];
    EXPECT_EQ(skipped.substr(0, skipped.find('\n')),
              "\"Roll No\",\"Name\",\"Class\",\"Section\",\"Gender\",\"DOB\",\"Phone\",\"Email\",\"Father\","
              "\"Mother\",\"Address\",\"Admission Date\",\"Line\",\"Reason\"");
    EXPECT_NE(skipped.find("\"Student 1\",\"Class 9\""), std::string::npos);
    EXPECT_NE(skipped.find(",\"4\",\"Full Name is required\""), std::string::npos);
    // The name takes `kToday`, not the time in `kNow`.
    EXPECT_EQ(done["skippedFileName"], "students_skipped_2026-06-10.csv");
}

TEST_F(StudentImport, ReadsTheFileShapesSpreadsheetsSave) {
    // A spreadsheet's own file: byte-order mark, semicolons, its own headings and column order,
    // an extra column, a line break in a quoted address, CRLF, Hindi names, day-first dates, "M"/"F".
    const std::string csv =
        "\xEF\xBB\xBFStudent Name;Father's Name;Mother's Name;DOB;Sex;Class;Roll "
        "Number;Mobile;Address;Remarks\r\n"
        "आशा वर्मा;रमेश वर्मा;सुनीता;5-4-2015;F;class 5;1;98290 12345;\"12; Station Road\r\nKota\";new\r\n"
        "\r\n"
        "रोहन;\"Suresh \"\"Babu\"\"\";Kamla;05 Apr 2016;m;Class 5;2;9829012346;Kota;\r\n";
    // The semicolon delimiter and the byte-order mark are detected from the file itself, since the
    // preview receives no hint.
    const Json p = preview(csv);
    // The unmatched Remarks column maps to "" and its cells are ignored.
    EXPECT_EQ(p["columns"],
              Json::parse(R"(["name","fatherName","motherName","dob","gender","className","rollNo",
                                          "phone","address",""])"));
    EXPECT_EQ(p["errors"], Json::array());
    // The blank CRLF line is neither a row nor an error.
    EXPECT_EQ(p["adding"], 2);
    run(csv);
    const Json students = store.getAll("students");
    ASSERT_EQ(students.size(), 2u);
    EXPECT_EQ(students[0]["name"], "आशा वर्मा");
    EXPECT_EQ(students[0]["gender"], "Female");
    EXPECT_EQ(students[0]["dob"], "2015-04-05");
    // "class 5" finds the stored "Class 5", so class names match without regard to case.
    EXPECT_EQ(students[0]["classId"], class5);
    // The quoted cell keeps its semicolon and its CRLF as written.
    EXPECT_EQ(students[0]["address"], "12; Station Road\r\nKota");
    // Fields absent from the file get the defaults a new record needs.
    EXPECT_EQ(students[0]["nationality"], "Indian");
    EXPECT_EQ(students[0]["createdAt"], kNow);
    // A doubled quote inside a quoted cell is read back as one quote.
    EXPECT_EQ(students[1]["fatherName"], "Suresh \"Babu\"");
    // "m" is read as "Male", so single-letter genders are accepted in either case.
    EXPECT_EQ(students[1]["gender"], "Male");
    EXPECT_EQ(students[1]["specialAttention"], "No");
}

TEST_F(StudentImport, ColumnsChosenByTheClerk) {
    const std::string csv =
        "Kid,Papa,Mummy,Born,G,Std,No,Tel,Where\nAsha,R,S,05/04/2015,Female,Class 5,1,9829012345,Kota";
    // No heading matches, so `missing` lists the required fields by label and no row can be added.
    const Json unmatched = preview(csv);
    EXPECT_EQ(unmatched["missing"], Json::parse(R"(["Full Name","Roll No.","Gender","Date of Birth",
                                                    "Parent Phone","Address","Father's Name","Mother's Name"])"));
    EXPECT_EQ(unmatched["adding"], 0);
    ImportChoice c;
    // One entry per file column, in file order. "" would leave a column unused.
    c.columns = {"name",      "fatherName", "motherName", "dob",    "gender",
                 "className", "rollNo",     "phone",      "address"};
    EXPECT_EQ(preview(csv, c)["adding"], 1);
    // Two columns feeding `name` is refused outright rather than reported as a row error.
    c.columns[1] = "name";
    EXPECT_THROW(preview(csv, c), RefusedError); // one field fed by two columns
    c.columns[1] = "photo";
    EXPECT_THROW(preview(csv, c), RefusedError); // not a field a file can feed
    // A mapping with fewer entries than the file has columns is refused.
    c.columns.pop_back();
    EXPECT_THROW(preview(csv, c), RefusedError); // a choice made for another file
    EXPECT_THROW(preview(""), RefusedError);
}

TEST_F(StudentImport, StudentsAlreadyThereAreSkippedOrUpdatedNeverDoubled) {
    // Stores a student directly, bypassing import checks, with a photo the import never touches.
    auto old = [&](const char* name, const char* father, const char* dob, const char* roll) {
        return store.add("students", {{"name", name},
                                      {"fatherName", father},
                                      {"dob", dob},
                                      {"classId", class5},
                                      {"rollNo", roll},
                                      {"phone", "9829000000"},
                                      {"photo", "data:x"}});
    };
    const auto asha = old("Asha Verma", "Ramesh Verma", "2015-04-05", "7");
    const auto ravi = old("Ravi", "Mohan", "2014-01-01", "1");
    // The rows, in order: the first matches a stored student by name, father and date of birth
    // despite a new roll and different case. The second matches by class and roll 1. The third
    // repeats the first row on another roll. The fourth would take roll 7, which a stored student
    // already holds.
    const std::string csv =
        kHead + "\n" + row({{"Roll No", "3"}, {"Name", "asha verma "}, {"Phone", "9829099999"}}) + "\n" +
        row({{"Name", "Ravi Kumar"}, {"Father", "Mohan"}}) + "\n" + // roll 1 is Ravi's
        row({{"Roll No", "4"}}) + "\n" +                            // Asha again, on another roll
        row({{"Name", "Ravi"}, {"Father", "Mohan"}, {"DOB", "01/01/2014"}, {"Roll No", "7"}});
    const Json p = preview(csv);
    // Only the two rows that match a stored student count as duplicates. A row repeating an
    // earlier row of the same file is an error instead.
    EXPECT_EQ(p["skipping"], 2);
    EXPECT_EQ(p["adding"], 0);
    ASSERT_EQ(p["duplicates"].size(), 2u);
    EXPECT_EQ(p["duplicates"][0]["reason"],
              "Already in the register as Asha Verma (same name, father's name and date of birth)");
    EXPECT_EQ(p["duplicates"][1]["reason"], "Already in the register as Ravi (same class and roll number)");
    ASSERT_EQ(p["errors"].size(), 2u);
    // The repeat is tied to the line of the earlier row, not to the stored record.
    EXPECT_EQ(p["errors"][0]["reason"], "The same student as on line 2");
    EXPECT_EQ(p["errors"][1]["reason"], "Roll No. 7 is already used in class Class 5 by Asha Verma");

    // Once duplicates are skipped and errors dropped, no row remains, and an import with nothing
    // to write is refused.
    EXPECT_THROW(run(csv), RefusedError); // nothing left to write when they are skipped

    // Updating writes the two matched rows into the stored students. No new record appears.
    const Json done = run(csv, choice({}, true));
    EXPECT_EQ(done["updated"], 2);
    EXPECT_EQ(done["added"], 0);
    EXPECT_EQ(store.count("students"), 2);
    const Json a = *store.get("students", asha);
    EXPECT_EQ(a["phone"], "9829099999");
    EXPECT_EQ(a["rollNo"], "3");
    EXPECT_EQ(a["name"], "asha verma"); // as the file writes it, trimmed
    EXPECT_EQ(a["photo"], "data:x");    // fields the file lacks stay
    EXPECT_EQ(a["updatedAt"], kNow);
    // A student matched by class and roll takes the file's name.
    EXPECT_EQ((*store.get("students", ravi))["name"], "Ravi Kumar");
}

TEST_F(StudentImport, TickedClassesAreCreatedWithTheirSections) {
    const std::string csv =
        kHead + "\n" + row({{"Class", "Class 9"}, {"Section", "B"}}) + "\n" +
        row({{"Class", "CLASS 9"}, {"Roll No", "2"}, {"Name", "Mira"}, {"Section", "A"}}) + "\n" +
        row({{"Class", "Class 8"}, {"Name", "Om"}});
    // The ticked name differs in case from every row, so ticks match without regard to case. Both
    // spellings of Class 9 fold into one entry named as first seen. Class 8 is not ticked, so its
    // row cannot be added.
    const Json p = preview(csv, choice({"class 9"}));
    EXPECT_EQ(p["newClasses"], Json::parse(R"([{"name":"Class 9","rows":2,"create":true},
                                              {"name":"Class 8","rows":1,"create":false}])"));
    EXPECT_EQ(p["adding"], 2);
    const Json done = run(csv, choice({"Class 9"}));
    // One class is made for both Class 9 rows.
    EXPECT_EQ(done["classesCreated"], 1);
    const Json classes = store.getAll("classes");
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[1]["name"], "Class 9");
    // The new class gets the sections its rows used, in order of first appearance and joined with
    // ", ".
    EXPECT_EQ(classes[1]["sections"], "B, A");
    // Every student written belongs to the new class. The Class 8 row was skipped.
    for (const auto& s : store.getAll("students"))
        EXPECT_EQ(s["classId"], classes[1]["id"]);
}

TEST_F(StudentImport, TheRegisterComesBackFromItsOwnExport) {
    const auto class10 = store.add("classes", {{"name", "Class 10"}});
    const Json records[] = {
        {{"name", "Ram \"Raju\" Kumar"},
         {"classId", class10},
         {"section", "A"},
         {"rollNo", "10"},
         {"gender", "Male"},
         {"dob", "2012-06-01"},
         {"phone", "9876543210"},
         {"email", "p@x.in"},
         {"fatherName", "Suresh"},
         {"motherName", "Sunita"},
         {"address", "12 Station Road Kota"},
         {"admissionDate", "2020-04-01"}},
        {{"name", "सीता"},
         {"classId", class5},
         {"section", ""},
         {"rollNo", "2"},
         {"gender", "Female"},
         {"dob", "2015-02-28"},
         {"phone", "+91 98290 12345"},
         {"email", ""},
         {"fatherName", "गोपाल"},
         {"motherName", "राधा"},
         {"address", "Line one\nLine two"},
         {"admissionDate", ""}},
    };
    for (const auto& r : records)
        store.add("students", r);
    // The export uses the same 330-minute offset as the comparison below, so dates match on both
    // passes.
    const std::string csv = studentRegisterCsv(store, 330);
    resetAllData(store);
    // Only Class 5 is recreated, so Class 10 has to be ticked for its row to import.
    store.add("classes", {{"name", "Class 5"}});
    EXPECT_EQ(preview(csv, choice({"Class 10"}))["adding"], 2);
    run(csv, choice({"Class 10"}));
    // The class gets a new id, but the export shows class names, so the file is identical byte for
    // byte.
    EXPECT_EQ(studentRegisterCsv(store, 330), csv);
    const Json back = store.getAll("students");
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        for (const char* f : {"name", "section", "rollNo", "gender", "dob", "phone", "email", "fatherName",
                              "motherName", "address", "admissionDate"})
            EXPECT_EQ(back[i][f], records[i][f]) << f;
}

TEST_F(StudentImport, TwoThousandRowsInOneGo) {
    std::string csv = kHead;
    for (int i = 1; i <= 2000; ++i)
        csv += "\n" + row({{"Roll No", std::to_string(i)}, {"Name", "Student " + std::to_string(i)}});
    const Json done = run(csv);
    EXPECT_EQ(done["added"], 2000);
    // With nothing skipped, the skipped file is an empty string rather than a lone heading line.
    EXPECT_EQ(done["skippedCsv"], "");
    EXPECT_EQ(store.count("students"), 2000);
    EXPECT_EQ(lastStudentImport(store)["added"], 2000);
}

TEST_F(StudentImport, AnImportThatFailsMidwayChangesNothing) {
    // A first, successful import gives `lastStudentImport` something to keep across the failed
    // one.
    run(kHead + "\n" + row());
    const Json last = lastStudentImport(store);
    const Snapshot before = snapshot(store);
    std::string csv = kHead;
    for (int i = 2; i <= 50; ++i)
        csv += "\n" +
               row({{"Roll No", std::to_string(i)}, {"Name", "S" + std::to_string(i)}, {"Class", "Class 6"}});
    // The progress callback gets the number of rows done so far. Throwing from it aborts the
    // import with that exception.
    std::size_t told = 0;
    EXPECT_THROW(importStudents(store, csv, choice({"Class 6"}), kToday, "2026-06-11T05:00:00.000Z",
                                [&](std::size_t done, std::size_t, const std::string&) {
                                    told = done;
                                    if (done == 30)
                                        throw StoreError("disk full");
                                }),
                 StoreError);
    // Rows were written before the failure, yet the snapshot below must match, so the rows and the
    // Class 6 creation are undone together.
    EXPECT_EQ(told, 30u);
    EXPECT_EQ(snapshot(store), before);
    EXPECT_EQ(lastStudentImport(store), last); // the earlier import can still be undone
}

TEST_F(StudentImport, UndoPutsTheRegisterBack) {
    store.add("students", {{"name", "Asha Verma"},
                           {"fatherName", "Ramesh Verma"},
                           {"dob", "2015-04-05"},
                           {"classId", class5},
                           {"rollNo", "1"}});
    const Snapshot before = snapshot(store);
    const std::string csv = kHead + "\n" + row({{"Phone", "9829099999"}}) + "\n" +
                            row({{"Name", "Mira"}, {"Roll No", "2"}, {"Class", "Class 9"}});
    const Json done = run(csv, choice({"Class 9"}, true));
    // The record counts one student added, one updated and one class created, under the id the run
    // returned.
    EXPECT_EQ(lastStudentImport(store),
              Json({{"importId", done["importId"]}, {"added", 1}, {"updated", 1}, {"classes", 1}}));
    // Undo removes the added student and class and puts the updated student back as it was.
    EXPECT_EQ(undoLastStudentImport(store, done["importId"]),
              Json({{"removed", 1}, {"restored", 1}, {"classes", 1}}));
    // The restored student equals its earlier stored text exactly, not just in its field values.
    EXPECT_EQ(snapshot(store), before);
    EXPECT_TRUE(lastStudentImport(store).is_null());
    try {
        undoLastStudentImport(store, done["importId"]);
        ADD_FAILURE() << "undone twice";
    } catch (const RefusedError& e) {
        // After an undo the record is gone, so a second undo with the same id is refused.
        EXPECT_STREQ(e.what(), "There is no import to undo");
    }
}

TEST(StudentImportUndo, IsRefusedOnceTheRecordsMovedOn) {
    struct Case {
        const char* what;
        std::function<void(RecordStore&)> after;
        std::string refusal;
    };
    // Each case acts on the store after the import. In a fresh store the import gives the first
    // row's student id 1 and Mira id 2, and the created Class 9 gets id 2, so the cases use those
    // ids.
    const std::vector<Case> cases = {
        {"a fee payment",
         [](RecordStore& s) {
             // A payment tied to an imported student blocks undo, since removing the student would
             // orphan it.
             s.add("feePayments", {{"studentId", 1}, {"amount", 500}});
         },
         "The import cannot be undone: fees have been collected for Asha Verma since"},
        {"marks",
         [](RecordStore& s) {
             s.add("marks", {{"studentId", 2}, {"classId", 2}});
         },
         "The import cannot be undone: marks have been entered for Mira since"},
        {"an edit",
         [](RecordStore& s) {
             // An imported record changed after the import is refused by name.
             auto m = *s.get("students", 2);
             m["phone"] = "9829011111";
             s.put("students", m);
         },
         "The import cannot be undone: the record of Mira has been changed since"},
        {"a student put in a new class",
         [](RecordStore& s) {
             // A student added to an imported class blocks undo, because removing the class would
             // strand it.
             s.add("students", {{"name", "Zoya"}, {"classId", 2}});
         },
         "The import cannot be undone: Zoya has been put in class Class 9 since"},
        {"subjects of a new class",
         [](RecordStore& s) {
             s.add("subjects", {{"classId", 2}, {"name", "Hindi"}});
         },
         "The import cannot be undone: class Class 9 has been set up since"},
        {"a reset", [](RecordStore& s) { resetAllData(s); },
         "The import cannot be undone: all the data was deleted after it"},
        {"a later import",
         [](RecordStore& s) {
             // A newer import replaces the undoable one. Only that newer import can be undone now.
             importStudents(s, kHead + "\n" + row({{"Name", "Om"}, {"Roll No", "5"}}), {}, kToday,
                            "2026-06-11T05:00:00.000Z");
         },
         "Only the last import can be undone"},
    };
    for (const auto& c : cases) {
        TempDir d;
        RecordStore store(d.file("db.sqlite"));
        store.add("classes", {{"name", "Class 5"}});
        const Json done = importStudents(store,
                                         kHead + "\n" + row() + "\n" +
                                             row({{"Name", "Mira"}, {"Roll No", "2"}, {"Class", "Class 9"}}),
                                         choice({"Class 9"}), kToday, kNow);
        // A promotion's undo lies in a slot of its own and stays.
        saveUndoChange(store, UndoChange{77, {}});
        c.after(store);
        try {
            undoLastStudentImport(store, done["importId"]);
            ADD_FAILURE() << c.what << ": undone";
        } catch (const RefusedError& e) {
            EXPECT_EQ(e.what(), c.refusal) << c.what;
        }
        // The reset also clears the promotion's slot, so that check is skipped there.
        if (std::string(c.what) != "a reset") {
            // A refused import undo leaves the separate undo slot saved before it intact.
            ASSERT_TRUE(undoChange(store)) << c.what;
            EXPECT_EQ(undoChange(store)->historyId, 77) << c.what;
        }
    }
}

TEST(StudentImportChoice, ReadsWhatThePageSendsAndRefusesTheRest) {
    const ImportChoice c = importChoiceOf(
        Json::parse(R"({"columns": ["name", ""], "createClasses": ["Class 9"], "duplicates": "update"})"));
    EXPECT_EQ(c.columns, (std::vector<std::string>{"name", ""}));
    EXPECT_EQ(c.createClasses, std::set<std::string>{"Class 9"});
    EXPECT_TRUE(c.updateExisting);
    // An empty object gives the defaults, with duplicates skipped.
    EXPECT_FALSE(importChoiceOf(Json::object()).updateExisting);
    // Refused: a top-level array, columns that are not an array of strings, a null class name, and
    // any `duplicates` value other than those accepted.
    for (const char* bad : {R"([])", R"({"columns": "name"})", R"({"columns": [3]})",
                            R"({"createClasses": [null]})", R"({"duplicates": "merge"})"})
        EXPECT_THROW(importChoiceOf(Json::parse(bad)), RefusedError) << bad;
}
