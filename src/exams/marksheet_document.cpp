/*
 * Builds the printable marksheets of a class for one term. marksheetView takes the loaded
 * ResultClass, computes each chosen student's result with computeResult and fills a view holding
 * the school header, a grade legend and either one annual sheet per student or pages of up to nine
 * term cards. marksheetDocument renders that view with the "marksheets" template and names the
 * file. The helpers turn stored values, marks and dates into printed text, using "—" for anything
 * blank.
 */
#include "marksheet_document.h"

#include "../common/decimal_arith.h"
#include "../common/document_renderer.h"
#include "../common/document_text.h"
#include "../common/format.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"
#include "../common/school_header.h"
#include "../common/stored_number.h"

#include <array>
#include <cstdio>
#include <set>

namespace sorvint {

namespace {

// Used for a blank session both in the view and in the file name.
constexpr const char* kDefaultSession = "2024-25";
constexpr const char* kNone = "—";
constexpr std::size_t kCardsPerPage = 9;

// A stored value as a sheet prints it: text as it is, a number in its shortest decimal form,
// nothing (missing, null, empty) as empty.
std::string valueText(const Json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number()) {
        auto d = decimalOf(v);
        return d ? d->text() : v.dump();
    }
    if (v.is_boolean())
        return v.dump();
    return "";
}

std::string fieldValue(const Json& record, const char* field) {
    if (!record.is_object())
        return "";
    auto it = record.find(field);
    return it == record.end() ? "" : valueText(*it);
}

std::string orNone(std::string text) {
    // Text that trims to nothing becomes the dash; other text is returned untrimmed.
    return trimmed(text).empty() ? kNone : text;
}

// A mark of one examination: "A" for an absence, the stored mark, "—" when none was entered.
std::string fmtMark(const TermMark& m) {
    if (m.ab)
        return "A";
    return m.val.is_null() ? kNone : orNone(valueText(m.val));
}

// A picture the sheet may show inside a style (its address holds no quote or bracket), else empty.
std::string cssImage(const std::string& address) {
    if (!isDocumentImage(address))
        return "";
    // Besides being a document image, the address must hold no quote, bracket, backslash or
    // control character, any of which could end or break the style value it is written into.
    for (char c : address)
        if (c == '\'' || c == '"' || c == '(' || c == ')' || c == '\\' ||
            static_cast<unsigned char>(c) < 0x20)
            return "";
    return address;
}

std::string dayOfBuilding(const CalendarDay& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
}

bool isSmall(const SubjectRow& row) {
    // A main subject whose mm_fa1 maximum is at most 5 is small: 5 is small, 10 is big.
    return row.main && compareDecimal(storedNumber(*row.subj, "mm_fa1"), decimalOfInt(5)) <= 0;
}

// The maxima a table heading prints: those of one subject, each falling back when missing or 0.
Json headingMaxima(const Json* subject, std::array<int, 5> fallback) {
    Json out = Json::object();
    Decimal total;
    for (std::size_t i = 0; i < kExaminations.size(); ++i) {
        Decimal m = subject ? storedNumber(*subject, kExaminations[i].maxField) : Decimal{};
        // A zero maximum takes the fallback: for a subject whose maxima are all stored as 0,
        // fallbacks {10,10,70,10,0} print 10, 10, 70, 10, 0 with total 100.
        if (m.isZero())
            m = decimalOfInt(fallback[i]);
        total = addDecimal(total, m);
        out[kExaminations[i].key] = m.text();
    }
    out["total"] = total.text();
    return out;
}

Json tableRow(const SubjectRow& row, int number, bool portrait) {
    Json marks = Json::array();
    for (const auto& m : row.termMarks)
        marks.push_back(fmtMark(m));
    // "AB" replaces the grade only on portrait sheets and only for an absent optional subject.
    const bool absentShown = portrait && !row.main && row.absent;
    return {{"n", number},
            {"name", upperCased(fieldText(*row.subj, "name"))},
            {"marks", marks},
            {"total", row.obtained.text()},
            {"grade", absentShown ? "AB" : row.grade->grade}};
}

Json marksTable(const StudentResult& r, bool portrait) {
    const SubjectRow* firstMain = nullptr;
    const SubjectRow* firstSmall = nullptr;
    const SubjectRow* firstBig = nullptr;
    for (const auto& row : r.rows) {
        if (!row.main)
            continue;
        if (!firstMain)
            firstMain = &row;
        // The ternary picks whether this row may become the first small or the first big main row.
        if (isSmall(row) ? !firstSmall : !firstBig)
            (isSmall(row) ? firstSmall : firstBig) = &row;
    }
    // Any small main subject splits the table into small and big blocks; otherwise there is one
    // unified block.
    const bool mixed = firstSmall != nullptr;
    Json small = Json::array(), big = Json::array(), optional = Json::array();
    int n = 0, optionalN = 0;
    // Small rows are numbered first, big rows continue the count and optional rows restart at 1:
    // main A (small), B (big), C (small) and optional D print as A 1, C 2, B 3, D 1.
    if (mixed)
        for (const auto& row : r.rows)
            if (isSmall(row))
                small.push_back(tableRow(row, ++n, portrait));
    for (const auto& row : r.rows)
        if (row.main && !(mixed && isSmall(row)))
            big.push_back(tableRow(row, ++n, portrait));
    for (const auto& row : r.rows)
        if (!row.main)
            optional.push_back(tableRow(row, ++optionalN, portrait));
    Json t = {{"mixed", mixed},
              {"unified", !mixed},
              {"smallRows", small},
              {"bigRows", big},
              {"optionalRows", optional},
              {"totalObtained", r.mainObtained.text()},
              {"totalGrade", r.mainGrade->grade}};
    if (mixed) {
        // Each heading comes from its block's first subject, falling back to 5/5/35/5/0 for small
        // and 10/10/70/10/0 for big or unified tables.
        t["head"] = headingMaxima(firstSmall->subj, {5, 5, 35, 5, 0});
        t["innerHead"] = headingMaxima(firstBig ? firstBig->subj : nullptr, {10, 10, 70, 10, 0});
    } else {
        t["head"] = headingMaxima(firstMain ? firstMain->subj : nullptr, {10, 10, 70, 10, 0});
    }
    return t;
}

Json activitiesView(const ResultClass& cls, std::int64_t studentId) {
    auto record = cls.activityRecords.find(studentId);
    Json out = Json::array();
    int n = 0;
    for (const auto& a : cls.activities) {
        // An unreadable activity id gives the key "act_0"; no activity record or an empty value
        // prints the dash.
        const std::string key = "act_" + std::to_string(recordIdOf(a.value("id", Json())).value_or(0));
        const std::string value =
            record == cls.activityRecords.end() ? "" : fieldValue(record->second, key.c_str());
        out.push_back({{"n", ++n}, {"name", fieldText(a, "name")}, {"value", value.empty() ? kNone : value}});
    }
    return out;
}

Json studentView(const Json& s, const std::string& className, const MarksheetOptions& o) {
    const std::string photo = cssImage(fieldText(s, "photo"));
    const std::string section = trimmed(fieldText(s, "section"));
    return {{"name", upperCased(fieldText(s, "name"))},
            {"plainName", fieldText(s, "name")},
            {"rollNo", orNone(rollNoOf(s))},
            {"mother", orNone(upperCased(fieldText(s, "motherName")))},
            {"father", orNone(upperCased(fieldText(s, "fatherName")))},
            {"section", orNone(section)},
            {"className", orNone(className)},
            {"classSection", orNone(className) + (section.empty() ? "" : " — " + section)},
            {"dob", formatDate(s.contains("dob") ? s["dob"] : Json(nullptr), o.utcOffsetMinutes)},
            {"photo", photo},
            {"hasPhoto", !photo.empty()}};
}

Json annualSheet(const ResultClass& cls, const Json& student, std::int64_t id, const ResultTerm& term,
                 const MarksheetOptions& o) {
    const StudentResult r = computeResult(cls.subjects, cls.marks, id, term);
    const Json classLevel = cls.classLevel ? *cls.classLevel : Json::object();
    auto wd = cls.workingDays.find(id);
    const Json own = wd == cls.workingDays.end() ? Json::object() : wd->second;
    std::string dated;
    // The student's own working-days record is checked before the class-level one and the first
    // non-blank resultDate wins; with neither, the day of building is used.
    for (const Json* rec : {&own, &classLevel}) {
        const std::string day = trimmed(fieldText(*rec, "resultDate"));
        if (dated.empty() && !day.empty())
            dated = formatDate(std::string_view(day), o.utcOffsetMinutes);
    }
    if (dated.empty())
        dated = dayOfBuilding(o.today);
    // Working days come from the class-level record, days present from the student's own.
    const std::string working = orNone(fieldValue(classLevel, "totalWorkingDays"));
    const std::string present = orNone(fieldValue(own, "totalPresent"));
    Json activities = activitiesView(cls, id);
    const bool hasActivities = !activities.empty();
    return {{"student", studentView(student, cls.className(), o)},
            {"table", marksTable(r, o.portrait)},
            {"activities", activities},
            {"hasActivities", hasActivities},
            {"summary",
             {{"mainMax", r.mainMax.text()},
              {"mainObtained", r.mainObtained.text()},
              {"mainPct", r.mainPct},
              {"division", getDivision(*decimalOfText(r.mainPct))},
              {"promotedTo", orNone(fieldValue(classLevel, "promotedTo"))},
              {"totalPresent", present},
              {"workingDays", working}}},
            {"dated", dated}};
}

Json termCard(const ResultClass& cls, const Json& student, std::int64_t id, const ResultTerm& term) {
    const StudentResult r = computeResult(cls.subjects, cls.marks, id, term);
    Json rows = Json::array();
    for (const auto& row : r.rows) {
        // A single-examination term has one mark per row, printed as obtained over maximum, or "A"
        // over maximum when absent.
        const TermMark& m = row.termMarks.front();
        rows.push_back({{"name", fieldText(*row.subj, "name")},
                        {"marks", (m.ab ? std::string("A") : row.obtained.text()) + " / " + m.mm.text()}});
    }
    return {{"name", fieldText(student, "name")},
            {"className", orNone(cls.className())},
            {"rollNo", orNone(rollNoOf(student))},
            {"rows", rows},
            {"total", r.mainObtained.text() + " / " + r.mainMax.text()},
            {"mainPct", r.mainPct},
            {"mainGrade", r.mainGrade->grade}};
}

} // namespace

Json marksheetView(const ResultClass& cls, const ResultTerm& term,
                   const std::vector<std::int64_t>& studentIds, const Json& school,
                   const MarksheetOptions& o) {
    // Only class students in this set print, in the class's order; ids outside the class produce
    // nothing and duplicates print once.
    const std::set<std::int64_t> wanted(studentIds.begin(), studentIds.end());
    const std::string session = trimmed(o.session).empty() ? kDefaultSession : o.session;
    Json header = schoolHeaderView(school);
    // The logo passes the same image check as photos, and hasLogo tells the template whether one
    // is left.
    const std::string logo = cssImage(header["logo"].get<std::string>());
    header["logo"] = logo;
    header["hasLogo"] = !logo.empty();
    const std::string cardSchool = trimmed(fieldText(school, "name"));
    Json view = {{"title", "Marksheets — " + orNone(cls.className())},
                 {"school", header},
                 {"cardSchool", upperCased(cardSchool.empty() ? "School" : cardSchool)},
                 {"session", session},
                 {"termLabel", term.cardLabel},
                 {"annual", term.annual()},
                 {"landscape", term.annual() && !o.portrait},
                 {"portrait", term.annual() && o.portrait},
                 {"grades", Json::array()}};
    for (std::size_t i = 0; i < kGradeTable.size(); ++i) {
        const GradeBand& b = kGradeTable[i];
        // The first band always reads 91–100 and a band from 0 reads "below 33"; others run from
        // their own lower bound to one below the previous band's, so a band from 81 under one from
        // 91 reads 81–90.
        const std::string range = i == 0              ? "91–100"
                                  : b.lowerBound == 0 ? "below 33"
                                                      : std::to_string(b.lowerBound) + "–" +
                                                            std::to_string(kGradeTable[i - 1].lowerBound - 1);
        view["grades"].push_back(
            {{"text", range + " (" + b.grade + ")"}, {"last", i + 1 == kGradeTable.size()}});
    }
    Json sheets = Json::array();
    Json cards = Json::array();
    for (const auto& s : cls.students) {
        const std::int64_t id = recordIdOf(s.value("id", Json())).value_or(0);
        if (!wanted.count(id))
            continue;
        if (term.annual()) {
            sheets.push_back(annualSheet(cls, s, id, term, o));
            continue;
        }
        cards.push_back(termCard(cls, s, id, term));
        // Cards fill pages of nine and the last partial page is added after the loop: 20 students
        // give pages of 9, 9 and 2.
        if (cards.size() == kCardsPerPage) {
            sheets.push_back({{"cards", cards}});
            cards = Json::array();
        }
    }
    if (!cards.empty())
        sheets.push_back({{"cards", cards}});
    view["sheets"] = sheets;
    return view;
}

MarksheetDocument marksheetDocument(const ResultClass& cls, const ResultTerm& term,
                                    const std::vector<std::int64_t>& studentIds, const Json& school,
                                    const MarksheetOptions& options) {
    const Json view = marksheetView(cls, term, studentIds, school, options);
    // pages is the count of sheets, and the file name takes the session after the view applied the
    // default.
    return {renderDocument("marksheets", view),
            marksheetFileName(cls.className(), term, options.portrait, view["session"].get<std::string>()),
            view["sheets"].size()};
}

std::string marksheetFileName(const std::string& className, const ResultTerm& term, bool portrait,
                              const std::string& session) {
    // A class name empty after safeFileNamePart becomes "Marksheet" and an empty session the
    // default; annual files name the orientation instead of the term's file label.
    std::string cls = safeFileNamePart(className);
    if (cls.empty())
        cls = "Marksheet";
    std::string s = safeFileNamePart(session);
    if (s.empty())
        s = kDefaultSession;
    const std::string middle =
        term.annual() ? std::string("Annual_") + (portrait ? "portrait" : "landscape") : term.fileLabel;
    return cls + "_" + middle + "_" + s + ".pdf";
}

} // namespace sorvint
