#include "../api/dispatcher.h"
#include "../common/record_id.h"
#include "count_reports.h"
#include "fee_reports.h"
#include "marks_summary.h"
#include "register_report.h"

namespace sorvint {

namespace {

// The class filter: a class id, or null for every class.
Json classFilterArg(const Args& a, size_t i) {
    return a.has(i) ? Json(a.key(i, "classId")) : Json();
}

} // namespace

// One command per report, each taking the page's class filter where the report reads it. They
// only read.
void registerReportsCommands(Dispatcher& d) {
    d.addRead("getStudentRegisterReport", [](Engine& e, const Args& a) {
        return studentRegisterReport(e.store(), classFilterArg(a, 0), a.utcOffsetMinutes(1));
    });
    d.addRead("getClassStrengthReport",
              [](Engine& e, const Args&) { return classStrengthReport(e.store()); });
    d.addRead("getFeeDueReport",
              [](Engine& e, const Args& a) { return feeDueReport(e.store(), classFilterArg(a, 0)); });
    d.addRead("getFeeCollectionSummary",
              [](Engine& e, const Args&) { return feeCollectionSummary(e.store()); });
    d.addRead("getCasteCategoryReport",
              [](Engine& e, const Args& a) { return casteCategoryReport(e.store(), classFilterArg(a, 0)); });
    d.addRead("getMarksSummary",
              [](Engine& e, const Args& a) { return marksSummary(e.store(), a.key(0, "classId")); });
    // exportReportCsv(studentIds, reportKey, utcOffsetMinutes): the rows of the last Student
    // Register run (the studentIds it answered) as {text, fileName}, the file named after the report
    // on screen.
    d.addRead("exportReportCsv", [](Engine& e, const Args& a) {
        std::vector<std::int64_t> ids;
        for (const auto& id : a.array(0, "studentIds")) {
            auto key = id.is_number() ? recordIdOf(id) : std::nullopt;
            if (!key)
                a.refuse("studentIds must be record ids");
            ids.push_back(*key);
        }
        const std::string key = a.text(1, "reportKey");
        if (!isReportKey(key))
            a.refuse("reportKey must be the key of a report");
        return Json{{"text", studentRegisterReportCsv(e.store(), ids, a.utcOffsetMinutes(2))},
                    {"fileName", reportCsvName(key, e.now())}};
    });
}

} // namespace sorvint
