#include "../api/dispatcher.h"
#include "../common/calendar.h"
#include "../common/exams.h"
#include "../common/record_id.h"
#include "dashboard.h"
#include "roll_number.h"
#include "school_setup.h"

namespace sorvint {

void registerFrameCommands(Dispatcher& d) {
    // suggestRollNo(classId) → the next free roll number as text; see roll_number.h
    d.addRead("suggestRollNo", [](Engine& e, const Args& a) {
        return Json(suggestRollNo(e.store(), a.size() > 0 ? a.value(0, "classId") : Json()));
    });
    // getInstDueDate(instIdx, today) → the due day of an instalment as year-month-day, or null for
    // what is no instalment's index; see calendar.h
    d.addRead("getInstDueDate", [](Engine&, const Args& a) {
        const Json& idx = a.value(0, "instIdx");
        const CalendarDay today = a.day(1, "today");
        const auto index = idx.is_number() ? wholeNumberIn(idx, INT64_MIN, INT64_MAX) : std::nullopt;
        auto due = index ? instalmentDueDate(today, *index) : std::nullopt;
        return due ? Json(due->text()) : Json(nullptr);
    });
    // getSessionText(today, yearsAhead) → the session of the page's day, moved on (1: the next one);
    // see calendar.h
    d.addRead("getSessionText", [](Engine&, const Args& a) {
        const CalendarDay today = a.day(0, "today");
        const auto ahead =
            a.has(1) ? a.whole(1, "yearsAhead", -100, 100, "yearsAhead must be a whole number of years") : 0;
        return Json(sessionText(today, static_cast<int>(ahead)));
    });
    // getDashboardSummary(today, utcOffsetMinutes) → the dashboard's figures; see dashboard.h. The page
    // passes its local day and zone.
    d.addRead("getDashboardSummary", [](Engine& e, const Args& a) {
        const CalendarDay today = a.day(0, "today");
        return dashboardSummary(e.store(), today, a.utcOffsetMinutes(1));
    });
    // The five examinations in their order, with the subject field of each one's maximum.
    // getExaminations() → [{key, label, maxField, defaultMax}]; see exams.h
    d.addRead("getExaminations", [](Engine&, const Args&) {
        Json list = Json::array();
        for (const auto& e : kExaminations)
            list.push_back(
                {{"key", e.key}, {"label", e.label}, {"maxField", e.maxField}, {"defaultMax", e.defaultMax}});
        return list;
    });
    // saveSchoolSetup(data) → id; see school_setup.h
    d.addWrite("saveSchoolSetup", [](Engine& e, const Args& a) {
        return Json(saveSchoolSetup(e.store(), a.object(0, "data"), e.now()));
    });
}

} // namespace sorvint
