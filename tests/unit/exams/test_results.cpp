// Results of one student from stored records: every case puts a class, one student, its subjects
// and marks records into a fresh store, reads the class as the results page does and checks the
// figures the marksheets print.
#include "exams/marksheet_document.h"
#include "exams/result_class.h"
#include "store/record_store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// One results case. `name` becomes part of the generated test name, and `expected` lists only the
// fields that this case checks.
struct Case {
    const char* name;
    const char* records; // {"term", "subjects": [{type, mm: [5 maxima or null]}], "marks": [record, ..]}
    const char*
        expected; // {"rows": [{obtained, maxMarks, pct, grade, absent}], mainPct, mainGrade, division, pass}
};

// In the first case the totals are 8+9+60+0+85, which gives 162 of 200, or 81. The absent FA3
// counts as 0 but sets `absent`. In the "sa1" case only SA1 counts, so 52/70 = 74.2857 prints as
// 74 for the row and 74.29 overall. A total of 65/200 = 32.5 rounds to a row pct of 33 (D), while
// the overall 32.50 fails. At 90.99 the row rounds to 91 (A1), but the overall two-decimal figure
// stays A2.
const Case kCases[] = {
    {"annual with an absence",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "fa1": 8, "fa2": 9, "sa1": 60, "fa3": null, "fa3_ab": true, "sa2": 85}]})",
     R"({"rows": [{"obtained": "162", "maxMarks": "200", "pct": "81", "grade": "A2", "absent": true}],
         "mainPct": "81.00", "mainGrade": "A2", "division": "FIRST", "pass": true})"},
    {"one examination",
     R"({"term": "sa1", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "sa1": 52, "fa1": 10}]})",
     R"({"rows": [{"obtained": "52", "maxMarks": "70", "pct": "74", "grade": "B1", "absent": false}],
         "mainPct": "74.29", "mainGrade": "B1", "division": "FIRST", "pass": true})"},
    {"subject rounds up to D, overall stays F",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "fa1": 5, "fa2": 5, "sa1": 25, "fa3": 5, "sa2": 25}]})",
     R"({"rows": [{"obtained": "65", "maxMarks": "200", "pct": "33", "grade": "D", "absent": false}],
         "mainPct": "32.50", "mainGrade": "F", "division": "FAIL", "pass": false})"},
    {"fractions add up exactly",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "fa1": 7, "fa2": 6.7, "sa1": 39.4, "fa3": 5.8, "sa2": 6.1}]})",
     R"({"rows": [{"obtained": "65", "maxMarks": "200", "pct": "33", "grade": "D", "absent": false}],
         "mainPct": "32.50", "mainGrade": "F", "division": "FAIL", "pass": false})"},
    {"subject grade from the whole number, overall from two decimals",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "fa1": 10, "fa2": 10, "sa1": 70, "fa3": 10, "sa2": 81}]})",
     R"({"rows": [{"obtained": "181", "maxMarks": "200", "pct": "91", "grade": "A1", "absent": false}],
         "mainPct": "90.50", "mainGrade": "A2", "division": "FIRST", "pass": true})"},
    {"a half rounds up",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "fa1": 10, "fa2": 10, "sa1": 50, "fa3": 10, "sa2": 35}]})",
     R"({"rows": [{"obtained": "115", "maxMarks": "200", "pct": "58", "grade": "C1", "absent": false}],
         "mainPct": "57.50", "mainGrade": "C1", "division": "SECOND", "pass": true})"},
    {"numeric text counts as its number, other text as 0",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": ["10", "10", "70", "10", " 100 "]}],
         "marks": [{"subject": 0, "fa1": "7.5", "fa2": "abc", "sa1": 60, "fa3": true, "sa2": "92.5"}]})",
     R"({"rows": [{"obtained": "160", "maxMarks": "200", "pct": "80", "grade": "B1", "absent": false}],
         "mainPct": "80.00", "mainGrade": "B1", "division": "FIRST", "pass": true})"},
    {"no marks at all",
     R"({"term": "annual", "subjects": [{"type": "Main", "mm": [10, 10, 70, 10, 100]},
                                        {"type": "Optional", "mm": [10, 10, 70, 10, 100]}],
         "marks": []})",
     R"({"rows": [{"obtained": "0", "maxMarks": "200", "pct": "0", "grade": "F", "absent": false},
                  {"obtained": "0", "maxMarks": "200", "pct": "0", "grade": "F", "absent": false}],
         "mainPct": "0.00", "mainGrade": "F", "division": "FAIL", "pass": false})"},
    {"only Optional subjects",
     R"({"term": "fa1", "subjects": [{"type": "Optional", "mm": [10, 10, 70, 10, 100]}],
         "marks": [{"subject": 0, "fa1": 9}]})",
     R"({"rows": [{"obtained": "9", "maxMarks": "10", "pct": "90", "grade": "A2", "absent": false}],
         "mainPct": "0.00", "mainGrade": "F", "division": "FAIL", "pass": false})"},
    {"an Optional subject at 10 per cent changes nothing",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [10]}, {"type": "Optional", "mm": [10]}],
         "marks": [{"subject": 0, "fa1": 6}, {"subject": 1, "fa1": 1}]})",
     R"({"rows": [{"obtained": "6", "maxMarks": "10", "pct": "60", "grade": "C1", "absent": false},
                  {"obtained": "1", "maxMarks": "10", "pct": "10", "grade": "F", "absent": false}],
         "mainPct": "60.00", "mainGrade": "C1", "division": "FIRST", "pass": true})"},
    {"two records for one subject: the highest id",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [10]}],
         "marks": [{"id": 7, "subject": 0, "fa1": 9}, {"id": 4, "subject": 0, "fa1": 2}]})",
     R"({"rows": [{"obtained": "9", "maxMarks": "10", "pct": "90", "grade": "A2", "absent": false}],
         "mainPct": "90.00", "mainGrade": "A2", "division": "FIRST", "pass": true})"},
    {"one Main subject below 33 fails a first division",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}, {"type": "Main", "mm": [100]}],
         "marks": [{"subject": 0, "fa1": 100}, {"subject": 1, "fa1": 32.4}]})",
     R"({"rows": [{"obtained": "100", "maxMarks": "100", "pct": "100", "grade": "A1", "absent": false},
                  {"obtained": "32.4", "maxMarks": "100", "pct": "32", "grade": "F", "absent": false}],
         "mainPct": "66.20", "mainGrade": "B2", "division": "FIRST", "pass": false})"},
    {"maxima adding up to 0",
     R"({"term": "fa2", "subjects": [{"type": "Main", "mm": [10, 0]}], "marks": [{"subject": 0, "fa2": 5}]})",
     R"({"rows": [{"obtained": "5", "maxMarks": "0", "pct": "0", "grade": "F", "absent": false}],
         "mainPct": "0.00", "mainGrade": "F", "division": "FAIL", "pass": false})"},
    // The bounds of the divisions and grades, each on a mark out of 100.
    {"60.00",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 60}]})",
     R"({"mainPct": "60.00", "mainGrade": "C1", "division": "FIRST", "pass": true})"},
    {"59.99",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 59.99}]})",
     R"({"mainPct": "59.99", "mainGrade": "C1", "division": "SECOND", "pass": true})"},
    {"45.00",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 45}]})",
     R"({"mainPct": "45.00", "mainGrade": "C2", "division": "SECOND", "pass": true})"},
    {"44.99",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 44.99}]})",
     R"({"mainPct": "44.99", "mainGrade": "C2", "division": "THIRD", "pass": true})"},
    {"33.00",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 33}]})",
     R"({"mainPct": "33.00", "mainGrade": "D", "division": "THIRD", "pass": true})"},
    {"32.99",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 32.99}]})",
     R"({"rows": [{"pct": "33", "grade": "D"}], "mainPct": "32.99", "mainGrade": "F", "division": "FAIL", "pass": false})"},
    {"91",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 91}]})",
     R"({"mainPct": "91.00", "mainGrade": "A1"})"},
    {"90.99",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 90.99}]})",
     R"({"rows": [{"pct": "91", "grade": "A1"}], "mainPct": "90.99", "mainGrade": "A2"})"},
    {"90.50",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 90.5}]})",
     R"({"mainPct": "90.50", "mainGrade": "A2"})"},
    {"a half at the third decimal goes up",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [100]}], "marks": [{"subject": 0, "fa1": 32.995}]})",
     R"({"rows": [{"pct": "33", "grade": "D"}], "mainPct": "33.00", "mainGrade": "D", "division": "THIRD", "pass": true})"},
    {"a half at the third decimal goes up to A1",
     R"({"term": "fa1", "subjects": [{"type": "Main", "mm": [200]}], "marks": [{"subject": 0, "fa1": 181.99}]})",
     R"({"rows": [{"pct": "91", "grade": "A1"}], "mainPct": "91.00", "mainGrade": "A1"})"},
};

// Each call uses a new store in its own temporary directory, so no case sees another case's
// records.
Json resultOf(const Json& input) {
    TempDir dir;
    RecordStore store((std::filesystem::path(dir.str()) / "s.db").string());
    const std::int64_t cls = store.add("classes", {{"name", "Class 5"}});
    const std::int64_t student = store.add("students", {{"name", "Asha"}, {"classId", cls}, {"rollNo", "1"}});
    std::vector<std::int64_t> subjects;
    for (const auto& s : input["subjects"]) {
        // The i-th maximum goes into the maximum field of the i-th entry of kExaminations, so a
        // shorter `mm` leaves the later examinations without a maximum. For example, `[10, 0]`
        // sets only the first two.
        Json subject = {{"classId", cls}, {"name", "S"}, {"type", s["type"]}};
        for (std::size_t i = 0; i < s["mm"].size(); ++i)
            subject[kExaminations[i].maxField] = s["mm"][i];
        subjects.push_back(store.add("subjects", subject));
    }
    for (Json m : input["marks"]) {
        // The case's subject index is swapped for the stored subject id. The student and class ids
        // are filled in because the case text leaves them out.
        m["subjectId"] = subjects[m["subject"].get<std::size_t>()];
        m.erase("subject");
        m["studentId"] = student;
        m["classId"] = cls;
        // A record that gives an id is put at that id, which lets the duplicate-record case choose
        // which record has the higher id. The others get an id from `add`.
        m.contains("id") ? store.put("marks", m) : store.add("marks", m);
    }
    const ResultClass loaded = ResultClass::load(store, cls);
    const ResultTerm& term = requireTerm(input["term"].get<std::string>());
    Json r = resultJson(computeResult(loaded.subjects, loaded.marks, student, term));
    // The division is taken from the printed two-decimal `mainPct`, so the 59.99 and 60.00 bounds
    // are tested on the figure as printed.
    r["division"] = getDivision(*decimalOfText(r["mainPct"].get<std::string>()));
    return r;
}

class Results : public ::testing::TestWithParam<Case> {};

// Only the keys a case lists are compared, so the boundary cases can name just their percentage
// and grade.
TEST_P(Results, FiguresAsTheSheetsPrintThem) {
    const Json expected = Json::parse(GetParam().expected);
    const Json got = resultOf(Json::parse(GetParam().records));
    for (const auto& [key, value] : expected.items()) {
        if (key != "rows") {
            EXPECT_EQ(got[key], value) << key;
            continue;
        }
        // Checking the row count first stops the loop before it indexes rows that are not there.
        ASSERT_EQ(got["rows"].size(), value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            for (const auto& [field, v] : value[i].items())
                EXPECT_EQ(got["rows"][i][field], v) << "row " << i << " " << field;
    }
}

// Test names can hold only letters, digits and underscores, so every other character becomes '_'.
// The index prefix keeps names unique, for example "13_60_00" for the case "60.00". The cast to
// unsigned char keeps std::isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, Results, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = std::to_string(info.index) + "_" + info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

} // namespace

// The marksheet document says how many pages it prints, so the page's progress never counts them
// again: term cards go nine to a page, the year one sheet a student; students not of the class and
// ids asked twice add nothing.
TEST(MarksheetDocument, CountsThePagesItPrints) {
    // Nineteen students are put in one class and one more in another class.
    TempDir dir;
    RecordStore store((std::filesystem::path(dir.str()) / "s.db").string());
    const std::int64_t cls = store.add("classes", {{"name", "Class 5"}});
    const std::int64_t other = store.add("classes", {{"name", "Class 6"}});
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= 19; ++i)
        ids.push_back(
            store.add("students",
                      {{"name", "S" + std::to_string(i)}, {"classId", cls}, {"rollNo", std::to_string(i)}}));
    const std::int64_t stranger = store.add("students", {{"name", "X"}, {"classId", other}, {"rollNo", "1"}});
    const ResultClass loaded = ResultClass::load(store, cls);
    // `first(n)` gives the ids of students 1 to n.
    const auto first = [&](std::size_t n) { return std::vector<std::int64_t>(ids.begin(), ids.begin() + n); };
    struct Row {
        const char* term;
        std::vector<std::int64_t> students;
        std::size_t pages;
    };
    // Term cards fit nine to a page, so 9 students need 1 page, 10 need 2, and 19 need 3, since
    // 19/9 rounds up to 3. The annual sheet needs one page per student, so 3 students need 3
    // pages. A repeated id and the student from the other class add no page, so the last two rows
    // give 1 and 0.
    const Row rows[] = {{"fa1", first(1), 1},     {"fa1", first(9), 1},
                        {"sa1", first(10), 2},    {"fa2", first(19), 3},
                        {"annual", first(3), 3},  {"fa1", {ids[0], ids[0], stranger}, 1},
                        {"annual", {stranger}, 0}};
    for (const Row& r : rows) {
        const MarksheetDocument doc =
            marksheetDocument(loaded, requireTerm(r.term), r.students, Json::object(), MarksheetOptions{});
        EXPECT_EQ(doc.pages, r.pages) << r.term << " with " << r.students.size() << " ids";
    }
}
