#include "../api/dispatcher.h"
#include "calendar.h"
#include "roll_number.h"

namespace sorvint {

namespace {

// Today's local calendar day as the page passes it ("2025-08-16").
CalendarDay dayArg(const Args& a, size_t i, const char* name) {
    auto day = CalendarDay::parse(a.text(i, name));
    if (!day)
        a.refuse(std::string(name) + " must be a date written year-month-day");
    return *day;
}

} // namespace

void registerFrameCommands(Dispatcher& d) {
    d.add("suggestRollNo", [](Engine& e, const Args& a) {
        return Json(suggestRollNo(e.store(), a.size() > 0 ? a.value(0, "classId") : Json()));
    });
    // getInstDueDate(instIdx, today): the due day of an instalment as year-month-day, or null.
    d.add("getInstDueDate", [](Engine&, const Args& a) {
        const Json& idx = a.value(0, "instIdx");
        const CalendarDay today = dayArg(a, 1, "today");
        if (!idx.is_number() ||
            idx.get<double>() != static_cast<double>(static_cast<long long>(idx.get<double>())))
            return Json(nullptr);
        auto due = instalmentDueDate(today, static_cast<long long>(idx.get<double>()));
        return due ? Json(due->text()) : Json(nullptr);
    });
}

} // namespace sorvint
