#include "door_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace sorvint;

namespace {

// Text of n characters; a Devanagari letter takes three bytes and counts as one.
std::string chars(std::size_t n, const std::string& one = "अ") {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += one;
    return out;
}

class FormLimitsTest : public DoorTest {
  protected:
    void SetUp() override {
        cls = result("saveClass", {{{"name", "Class 5"}}});
        next = result("saveClass", {{{"name", "Class 6"}}});
        result("saveFeeStructure", {{{"classId", cls}, {"annualFee", 12000}}});
        student = result("saveStudent", {{{"name", "Ravi"}, {"classId", cls}, {"rollNo", "1"}}});
        route = result("saveRoute", {{{"name", "Route 1"}}});
        assignment = result("saveStudentTransport", {{{"studentId", student},
                                                      {"routeId", route},
                                                      {"fee", 400},
                                                      {"joinMonth", 3},
                                                      {"joinYear", 2025}}});
    }
    Json cls, next, student, route, assignment;
};

// A transport collection also takes the page's calendar day.
Json argsOf(const std::string& command, const Json& form) {
    if (command == "collectTransportFee")
        return Json::array({form, "2025-08-16"});
    return Json::array({form});
}

} // namespace

TEST_F(FormLimitsTest, FreeTextIsHeldToWhatItsFormFieldHolds) {
    struct Case {
        const char* command;
        Json form;
        const char* field;
        std::size_t maxLength;
        const char* label;
    };
    const Json assigned = {{"id", assignment}, {"studentId", student}, {"routeId", route},
                           {"fee", 400},       {"joinMonth", 3},       {"joinYear", 2025}};
    const Json feePayment = {{"studentId", student}, {"amount", 10}, {"date", "2025-08-16"}};
    const Json transportPayment = {
        {"studentId", student}, {"month", 6}, {"year", 2025}, {"amount", 10}, {"date", "2025-08-16"}};
    const Case cases[] = {
        {"saveRoute", {{"name", "Route 2"}}, "name", 60, "Route Name"},
        {"saveRoute", {{"name", "Route 2"}}, "fromTo", 100, "From → To"},
        {"saveRoute", {{"name", "Route 2"}}, "dist", 10, "Distance (km)"},
        {"saveRoute", {{"name", "Route 2"}}, "driver", 60, "Driver Name"},
        {"saveRoute", {{"name", "Route 2"}}, "vehicle", 20, "Vehicle No."},
        {"saveRoute", {{"name", "Route 2"}}, "contact", 16, "Contact No."},
        {"saveStudentTransport", assigned, "pickup", 100, "Pickup Point"},
        {"saveStudentTransport", assigned, "distance", 10, "Distance (km)"},
        {"collectFee", feePayment, "remarks", 200, "Remarks"},
        {"collectTransportFee", transportPayment, "remarks", 200, "Remarks"},
    };
    int receipt = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.field);
        Json form = c.form;
        form["receiptNo"] =
            std::string(c.command == std::string("collectFee") ? "RCP-" : "TR-") + std::to_string(++receipt);
        form[c.field] = chars(c.maxLength);
        const auto atLimit =
            call(c.command, argsOf(c.command, form)); // the longest text the field holds is taken
        EXPECT_EQ(atLimit.status, 200) << atLimit.body;
        form["receiptNo"] = form["receiptNo"].get<std::string>() + "0";
        const std::string message =
            std::string(c.label) + " is too long (at most " + std::to_string(c.maxLength) + " characters)";
        for (const std::string& text :
             {chars(c.maxLength + 1), chars(c.maxLength + 1, "a"), chars(1 << 20, "x")}) {
            form[c.field] = text;
            EXPECT_EQ(refusal(c.command, argsOf(c.command, form)), message);
        }
    }
    EXPECT_EQ(result("getTransportRoutes").size(), 7u); // Route 1 and one at each limit, nothing longer
    EXPECT_EQ(result("getAllPayments").size(), 1u);

    EXPECT_EQ(refusal("promoteStudents", {cls, next, Json::array({student}), chars(21, "2")}),
              "New Session is too long (at most 20 characters)");
    const Json r = result("saveWorkingDaysEntries", {cls, {{"promotedTo", chars(41)}}, Json::array()});
    EXPECT_EQ(r["stoppedAt"]["message"], "Promoted To is too long (at most 40 characters)");
    EXPECT_EQ(result("getWorkingDaysByClass", Json::array({cls})).size(), 0u);
}

TEST_F(FormLimitsTest, AReceiptDateIsACalendarDayOrEmpty) {
    const std::pair<Json, bool> dates[] = {
        {"2025-08-16", true},
        {"", true},
        {nullptr, true},
        {"2025-02-30", false},
        {"16/08/2025", false},
        {"2025-8-16", false},
        {chars(1 << 20, "1"), false},
        {20250816, false},
        {true, false},
    };
    int receipt = 200;
    for (const auto& [date, taken] : dates) {
        SCOPED_TRACE(date.dump().substr(0, 40));
        for (const char* command : {"collectFee", "collectTransportFee"}) {
            Json form = {{"studentId", student}, {"month", 6},
                         {"year", 2025},         {"amount", 10},
                         {"date", date},         {"receiptNo", "X-" + std::to_string(++receipt)}};
            if (taken)
                result(command, argsOf(command, form));
            else
                EXPECT_EQ(refusal(command, argsOf(command, form)), "Date must be a date (YYYY-MM-DD)");
        }
    }
}
