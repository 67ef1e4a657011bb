/*
 * Checks the report commands through the door fixture, where result gives a command's answer and
 * refusal its refusal text. A class and one student are saved, a register report is run, and its
 * student ids are exported as CSV. Refused arguments and an empty school are then checked case by
 * case. The fixed clock sits on the evening of 15 December in UTC.
 */
#include "door_fixture.h"

using namespace sorvint;
using namespace std::chrono;

namespace {

// Standing at 00:20 on 16 December 2026 in India, still the 15th in UTC.
class ReportsDoor : public DoorTest {
  protected:
    // 18:50 UTC plus an offset of 330 minutes is 00:20 on the next day, so a date read in UTC and
    // one read at that offset differ.
    ReportsDoor() : DoorTest([] { return sys_days{2026y / December / 15} + 18h + 50min; }) {}
};

} // namespace

TEST_F(ReportsDoor, TheCsvIsNamedAfterTheReportOnScreen) {
    const auto c = result("saveClass", {{{"name", "Class 1"}}});
    result("saveStudent", {{{"name", "Ravi"}, {"rollNo", "1"}, {"classId", c}}});
    // The offset of 330 is in minutes; the answer's studentIds list goes unchanged into the
    // export.
    const Json run = result("getStudentRegisterReport", {c, 330});
    const Json file = result("exportReportCsv", {run["studentIds"], "fee-due", 330});
    // The name keeps the UTC date, the 15th, even though the offset of 330 was passed.
    EXPECT_EQ(file["fileName"], "report_fee-due_2026-12-15.csv");
    // The first 20 characters of the last line are Ravi's row: roll number, name and class name,
    // each quoted.
    EXPECT_EQ(file["text"].get<std::string>().substr(file["text"].get<std::string>().rfind('\n') + 1, 20),
              "\"1\",\"Ravi\",\"Class 1\"");
    // With no ids and no offset the export still answers, and the file is named after its key.
    EXPECT_EQ(result("exportReportCsv", {Json::array(), "student-list"})["fileName"],
              "report_student-list_2026-12-15.csv");
}

// Each refusal names the argument at fault and what it must be.
TEST_F(ReportsDoor, RefusedArguments) {
    struct Case {
        std::string command;
        Json args;
        std::string refusal;
    };
    const Case cases[] = {
        {"exportReportCsv",
         {Json::array(), "../../secret"},
         "exportReportCsv: reportKey must be the key of a report"},
        {"exportReportCsv", {Json::array(), 3}, "exportReportCsv: reportKey must be a text"},
        {"exportReportCsv", {"1", "fee-due"}, "exportReportCsv: studentIds must be a list"},
        {"exportReportCsv", {nullptr, "fee-due"}, "exportReportCsv: studentIds must be a list"},
        {"exportReportCsv",
         {Json::array({"1"}), "fee-due"},
         "exportReportCsv: studentIds must be record ids"},
        {"exportReportCsv",
         {Json::array({1.5}), "fee-due"},
         "exportReportCsv: studentIds must be record ids"},
        {"getMarksSummary", Json::array(), "getMarksSummary: missing argument classId"},
        {"getMarksSummary", {"1"}, "getMarksSummary: classId must be a number"},
        {"getMarksSummary", {1.5}, "getMarksSummary: classId must be a whole number"},
        {"getFeeDueReport", {"all"}, "getFeeDueReport: classId must be a number"},
        {"getStudentRegisterReport",
         {nullptr, 100000},
         "getStudentRegisterReport: utcOffsetMinutes must be within a day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.command, c.args), c.refusal) << c.command << " " << c.args.dump();
}

// Every report answers on an empty school.
TEST_F(ReportsDoor, AnEmptySchool) {
    EXPECT_EQ(result("getStudentRegisterReport", {nullptr, 330})["total"], 0);
    EXPECT_EQ(result("getClassStrengthReport")["total"]["total"], 0);
    EXPECT_EQ(result("getFeeDueReport", {nullptr})["totalOutstanding"], "₹0");
    EXPECT_EQ(result("getFeeCollectionSummary")["total"]["pct"], 0);
    EXPECT_EQ(result("getCasteCategoryReport", {nullptr})["total"]["total"], 0);
    // A class id with no class behind it gives the dash as the class name rather than a refusal.
    EXPECT_EQ(result("getMarksSummary", {5})["className"], "—");
}
