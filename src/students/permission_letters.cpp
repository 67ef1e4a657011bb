/*
 * Builds examination permission letters for the chosen students of a class. letterChoice checks
 * that the exam name belongs to the exam type and that the schedule is a list. letterRoster lists
 * the class so students can be ticked. permissionLetters keeps the ticked students in roll order,
 * fetches their photos, and builds the view with permissionLettersView, then renders it with the
 * "permission_letters" template. permissionLettersView cleans the timetable through
 * scheduleEntries and letterDate and builds one letterView per student. The view carries both an
 * "fa" and an "sa" flag, so the template can choose between the formative and the summative
 * letter.
 */
#include "permission_letters.h"

#include "../common/document_renderer.h"
#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "../common/roll_order.h"
#include "../store/accessors.h"
#include "class_students.h"

#include <algorithm>
#include <set>

namespace sorvint {
namespace {

// A day of the timetable: blank to be filled by hand when none was typed.
std::string letterDate(const std::string& day) {
    // An empty day prints as a row of underscores, leaving space to write the date by hand.
    return day.empty() ? "________" : formatDate(std::string_view(day), 0);
}

// pageBreak is set for each letter except the last, so no break follows the final letter.
Json letterView(const Json& student, bool pageBreak) {
    const std::string section = trimmedField(student, "section");
    std::string photo = fieldText(student, "photo");
    // A photo that is not an image data URL, such as a stored address, is cleared, which makes
    // hasPhoto false.
    if (!isImageDataUrl(photo))
        photo.clear();
    return {{"name", trimmedField(student, "name")},
            {"rollNo", orDash(trimmed(rollNoOf(student)))},
            {"section", orDash(section)},
            {"hasSection", !section.empty()},
            {"father", orDash(trimmedField(student, "fatherName"))},
            {"photo", photo},
            {"hasPhoto", !photo.empty()},
            {"pageBreak", pageBreak}};
}

} // namespace

LetterChoice letterChoice(const Json& options) {
    LetterChoice choice;
    choice.examType = fieldText(options, "examType");
    choice.examName = fieldText(options, "examName");
    // Type and name are compared exactly, case included: "fa" with "SA1" is refused, and so is
    // "FA1" with "fa1".
    const bool fa = choice.examType == "fa" &&
                    (choice.examName == "FA1" || choice.examName == "FA2" || choice.examName == "FA3");
    const bool sa = choice.examType == "sa" && (choice.examName == "SA1" || choice.examName == "SA2");
    if (!fa && !sa)
        throw RefusedError("Choose the exam type and the exam name");
    choice.session = fieldText(options, "session");
    // A missing schedule becomes an empty list; a schedule that is present but not a list is
    // refused.
    choice.schedule =
        options.is_object() && options.contains("schedule") ? options["schedule"] : Json::array();
    if (!choice.schedule.is_array())
        throw RefusedError("schedule must be a list");
    return choice;
}

Json scheduleEntries(const Json& rows) {
    Json out = Json::array();
    for (const auto& row : rows) {
        Json entry = {{"subj", trimmedField(row, "subj")},
                      {"date", trimmedField(row, "date")},
                      {"time", trimmedField(row, "time")}};
        // A row that has only a time is dropped, because it has neither a subject nor a date.
        if (!entry["subj"].get<std::string>().empty() || !entry["date"].get<std::string>().empty())
            out.push_back(std::move(entry));
    }
    return out;
}

Json permissionLettersView(const Json& school, const Json& classRecord, const Json& students,
                           const LetterChoice& choice) {
    // Any type other than "fa" is treated as summative; letterChoice lets only "fa" and "sa"
    // through.
    const bool fa = choice.examType == "fa";
    const std::string name = trimmedField(school, "name");
    std::string logo = fieldText(school, "logo");
    if (!isImageDataUrl(logo))
        logo.clear();
    const std::string session = trimmed(choice.session);

    Json schedule = Json::array();
    // Missing subjects and times are passed through orDash, and missing dates become blanks to
    // fill in by hand.
    for (const auto& e : scheduleEntries(choice.schedule))
        schedule.push_back({{"subj", orDash(e["subj"].get<std::string>())},
                            {"date", letterDate(e["date"].get<std::string>())},
                            {"time", orDash(e["time"].get<std::string>())}});
    Json letters = Json::array();
    // With 3 students the page-break flags are true, true and false.
    for (std::size_t i = 0; i < students.size(); ++i)
        letters.push_back(letterView(students[i], i + 1 < students.size()));

    return {
        {"fa", fa},
        {"sa", !fa},
        {"examName", choice.examName},
        {"title", std::string(fa ? "FORMATIVE" : "SUMMATIVE") + " ASSESSMENT — " + choice.examName +
                      " · PERMISSION LETTER"},
        {"assessment", std::string(fa ? "Formative" : "Summative") + " Assessment (" + choice.examName + ")"},
        {"session", session.empty() ? "2024-25" : session},
        {"className", orDash(trimmedField(classRecord, "name"))},
        {"school",
         {{"nameUpper", upperCased(name.empty() ? "School Name" : name)},
          {"address", trimmedField(school, "address")},
          {"logo", logo},
          {"hasLogo", !logo.empty()}}},
        {"schedule", schedule},
        {"letters", letters}};
}

Json letterRoster(RecordStore& store, std::int64_t classId) {
    Json out = Json::array();
    // This loads no photos; a student without an id gets a null id.
    for (const auto& s : classStudentsInRollOrder(store, classId, false))
        out.push_back({{"id", s.contains("id") ? s["id"] : Json()},
                       {"rollNo", trimmed(rollNoOf(s))},
                       {"name", trimmedField(s, "name")},
                       {"section", trimmedField(s, "section")}});
    return out;
}

PermissionLetters permissionLetters(RecordStore& store, std::int64_t classId, const Json& studentIds,
                                    const LetterChoice& choice) {
    // Ids that are not integers are ignored and repeated ids count once. Ids of students outside
    // the class give no letter, and the letters follow roll order, not the order the ids came in.
    std::set<std::int64_t> wanted;
    for (const auto& id : studentIds)
        if (id.is_number_integer())
            wanted.insert(id.get<std::int64_t>());
    Json students = Json::array();
    // Photos are fetched only for the chosen students; the class is loaded without them.
    for (auto& s : classStudentsInRollOrder(store, classId, false))
        if (s.contains("id") && s["id"].is_number_integer() && wanted.count(s["id"].get<std::int64_t>())) {
            // A student with no stored photo gets empty text, which letterView then treats as no
            // photo.
            s["photo"] = store.studentPhoto(s["id"].get<std::int64_t>()).value_or("");
            students.push_back(std::move(s));
        }
    const Json classRecord = store.get("classes", classId).value_or(Json());
    const Json view = permissionLettersView(loadSchoolInfo(store), classRecord, students, choice);
    const std::string fileName = "Permission_Letters_" + choice.examName + "_" +
                                 safeFileNamePart(fieldText(classRecord, "name")) + ".pdf";
    // entries counts the same cleaned timetable rows that each letter prints.
    return {{renderDocument("permission_letters", view), fileName}, students.size(), view["schedule"].size()};
}

} // namespace sorvint
