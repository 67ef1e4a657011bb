#include "../api/dispatcher.h"
#include "count_reports.h"
#include "fee_reports.h"
#include "marks_summary.h"
#include "register_report.h"

namespace sorvint {

// One command per report, each taking the page's class filter where the report reads it. They
// only read.
void registerReportsCommands(Dispatcher& d) {
    // getStudentRegisterReport(classId, utcOffsetMinutes) → rows and studentIds; see register_report.h
    d.addRead("getStudentRegisterReport", [](Engine& e, const Args& a) {
        return studentRegisterReport(e.store(), a.optionalKey(0, "classId"), a.utcOffsetMinutes(1));
    });
    // getClassStrengthReport() → rows and total; see count_reports.h
    d.addRead("getClassStrengthReport",
              [](Engine& e, const Args&) { return classStrengthReport(e.store()); });
    // getFeeDueReport(classId) → rows and totals; see fee_reports.h
    d.addRead("getFeeDueReport",
              [](Engine& e, const Args& a) { return feeDueReport(e.store(), a.optionalKey(0, "classId")); });
    // getFeeCollectionSummary() → rows and total; see fee_reports.h
    d.addRead("getFeeCollectionSummary",
              [](Engine& e, const Args&) { return feeCollectionSummary(e.store()); });
    // getCasteCategoryReport(classId) → rows and total; see count_reports.h
    d.addRead("getCasteCategoryReport", [](Engine& e, const Args& a) {
        return casteCategoryReport(e.store(), a.optionalKey(0, "classId"));
    });
    // getMarksSummary(classId) → the class's marks summary; see marks_summary.h
    d.addRead("getMarksSummary",
              [](Engine& e, const Args& a) { return marksSummary(e.store(), a.key(0, "classId")); });
    // exportReportCsv(studentIds, reportKey, utcOffsetMinutes) → {text, fileName}; see
    // register_report.h. The rows are those of the last Student Register run (the studentIds it
    // answered), the file named after the report on screen.
    d.addRead("exportReportCsv", [](Engine& e, const Args& a) {
        const std::vector<std::int64_t> ids = a.keys(0, "studentIds");
        const std::string key = a.text(1, "reportKey");
        if (!isReportKey(key))
            a.refuse("reportKey must be the key of a report");
        return Json{{"text", studentRegisterReportCsv(e.store(), ids, a.utcOffsetMinutes(2))},
                    {"fileName", reportCsvName(key, e.now())}};
    });
}

} // namespace sorvint
