/*
 * Builds the student register as JSON rows for the page and as CSV for export, and names report
 * CSV files. studentRegisterReport picks the filter's students in register order and returns their
 * ids alongside the rows. studentRegisterReportCsv takes such a list of ids and writes a fuller
 * set of columns for them, in that order, looking each one up in the current listing. Page rows
 * use dashes for empty fields and a cut address, while the CSV keeps the text as stored.
 */
#include "register_report.h"

#include "../common/csv_text.h"
#include "../common/document_text.h"
#include "../common/field_text.h"
#include "../common/form_text.h"
#include "../common/format.h"
#include "../common/iso_moment.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"
#include "../store/class_names.h"
#include "report_basics.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace sorvint {

namespace {

// The page's address column shows at most this many characters, via cutToLength.
constexpr std::size_t kAddressShown = 60;

// The keys isReportKey accepts; reportCsvName does not check its key against them.
constexpr std::array<std::string_view, 6> kReportKeys{"student-list",   "class-strength", "fee-due",
                                                      "fee-collection", "caste-report",   "marks-summary"};

// The students of the filter in register order, without copying them.
std::vector<const Json*> registerStudents(const Json& all, const Json& classFilter,
                                          const ClassNames& classes) {
    std::vector<const Json*> out;
    for (const auto& s : all)
        if (inClassFilter(s, classFilter))
            out.push_back(&s);
    // The pointers refer into the listed students and stay valid only while that listing is alive,
    // which is why callers hold `all`.
    sortForRegister(out, classes.byId());
    return out;
}

const Json& idOf(const Json& s) {
    // A shared null Json is returned for a non-object or a record without an id, so the returned
    // reference always stays valid.
    static const Json none;
    const auto it = s.is_object() ? s.find("id") : s.end();
    return it == s.end() ? none : *it;
}

std::string dateOf(const Json& s, const char* field, int utcOffsetMinutes) {
    auto it = s.find(field);
    // A missing field is passed on to formatDate as null.
    return formatDate(it == s.end() ? Json() : *it, utcOffsetMinutes);
}

} // namespace

Json studentRegisterReport(RecordStore& store, const Json& classFilter, int utcOffsetMinutes) {
    const auto all = store.listedStudents();
    const ClassNames classes(store);
    Json rows = Json::array();
    Json ids = Json::array();
    for (const Json* sp : registerStudents(*all, classFilter, classes)) {
        const Json& s = *sp;
        // The ids line up one-to-one with the rows, with a null for a student without an id.
        ids.push_back(idOf(s));
        rows.push_back({{"rollNo", orDash(rollNoOf(s))},
                        {"name", fieldText(s, "name")},
                        {"className", classes.of(classIdOf(s))},
                        {"gender", orDash(fieldText(s, "gender"))},
                        {"dob", dateOf(s, "dob", utcOffsetMinutes)},
                        {"fatherName", orDash(fieldText(s, "fatherName"))},
                        {"phone", orDash(fieldText(s, "phone"))},
                        {"address", cutToLength(fieldText(s, "address"), kAddressShown)},
                        {"srNo", orDash(fieldText(s, "srNo"))}});
    }
    const auto total = rows.size();
    return {{"rows", std::move(rows)}, {"total", total}, {"studentIds", std::move(ids)}};
}

std::string studentRegisterReportCsv(RecordStore& store, const std::vector<std::int64_t>& studentIds,
                                     int utcOffsetMinutes) {
    const auto all = store.listedStudents();
    std::unordered_map<std::int64_t, const Json*> byId;
    for (const auto& s : *all)
        if (auto id = recordIdOf(idOf(s)))
            byId.emplace(*id, &s);
    const ClassNames classes(store);
    std::string csv;
    // The header has 13 columns, matching the 13 values of each line below.
    appendCsvLine(csv, {"Roll No", "Name", "Class", "Gender", "DOB", "Father", "Mother", "Phone", "Address",
                        "SR No.", "Caste", "Blood Group", "Admission Date"});
    // Lines follow the given id order, so an id listed twice gives two lines.
    for (const std::int64_t id : studentIds) {
        const auto found = byId.find(id);
        if (found == byId.end())
            continue; // deleted since the report ran
        const Json& s = *found->second;
        // An unknown class gives an empty cell rather than the dash the page rows use.
        const std::string* className = classes.find(classIdOf(s));
        appendCsvLine(csv, {rollNoOf(s), fieldText(s, "name"), className ? *className : std::string(),
                            fieldText(s, "gender"), dateOf(s, "dob", utcOffsetMinutes),
                            fieldText(s, "fatherName"), fieldText(s, "motherName"), fieldText(s, "phone"),
                            fieldText(s, "address"), fieldText(s, "srNo"), fieldText(s, "casteCategory"),
                            fieldText(s, "bloodGroup"), dateOf(s, "admissionDate", utcOffsetMinutes)});
    }
    return csv;
}

bool isReportKey(std::string_view key) {
    for (auto k : kReportKeys)
        if (k == key)
            return true;
    return false;
}

std::string reportCsvName(std::string_view key, std::chrono::system_clock::time_point now) {
    // The first ten characters of the ISO moment are its date, so key "fee-due" gives
    // report_fee-due_YYYY-MM-DD.csv.
    return "report_" + std::string(key) + "_" + isoMoment(now).substr(0, 10) + ".csv";
}

} // namespace sorvint
