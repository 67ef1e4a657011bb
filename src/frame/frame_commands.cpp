#include "../api/dispatcher.h"
#include "../common/calendar.h"
#include "../common/exams.h"
#include "dashboard.h"
#include "roll_number.h"
#include "school_setup.h"

namespace sorvint {

void registerFrameCommands(Dispatcher& d) {
    d.addRead("suggestRollNo", [](Engine& e, const Args& a) {
        return Json(suggestRollNo(e.store(), a.size() > 0 ? a.value(0, "classId") : Json()));
    });
    // getInstDueDate(instIdx, today): the due day of an instalment as year-month-day, or null.
    d.addRead("getInstDueDate", [](Engine&, const Args& a) {
        const Json& idx = a.value(0, "instIdx");
        const CalendarDay today = a.day(1, "today");
        if (!idx.is_number() ||
            idx.get<double>() != static_cast<double>(static_cast<long long>(idx.get<double>())))
            return Json(nullptr);
        auto due = instalmentDueDate(today, static_cast<long long>(idx.get<double>()));
        return due ? Json(due->text()) : Json(nullptr);
    });
    // getSessionText(today, yearsAhead): the session of the page's day, moved on (1: the next one).
    d.addRead("getSessionText", [](Engine&, const Args& a) {
        const CalendarDay today = a.day(0, "today");
        const double ahead = a.has(1) ? a.number(1, "yearsAhead") : 0;
        if (ahead != static_cast<double>(static_cast<int>(ahead)) || ahead < -100 || ahead > 100)
            a.refuse("yearsAhead must be a whole number of years");
        return Json(sessionText(today, static_cast<int>(ahead)));
    });
    // getDashboardSummary(today, utcOffsetMinutes): the page passes its local day and zone.
    d.addRead("getDashboardSummary", [](Engine& e, const Args& a) {
        const CalendarDay today = a.day(0, "today");
        return dashboardSummary(e.store(), today, a.utcOffsetMinutes(1));
    });
    // The five examinations in their order, with the subject field of each one's maximum.
    d.addRead("getExaminations", [](Engine&, const Args&) {
        Json list = Json::array();
        for (const auto& e : kExaminations)
            list.push_back(
                {{"key", e.key}, {"label", e.label}, {"maxField", e.maxField}, {"defaultMax", e.defaultMax}});
        return list;
    });
    d.addWrite("saveSchoolSetup", [](Engine& e, const Args& a) {
        return Json(saveSchoolSetup(e.store(), a.object(0, "data"), e.now()));
    });
}

} // namespace sorvint
