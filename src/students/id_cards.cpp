/*
 * Turns a class's students into print sheets of identity cards. idCardChoice reads and checks the
 * options before anything else. idCardsDocument loads the class record and the students with their
 * photos, then hands them to idCardsView. idCardsView sorts the students, splits them into pages
 * of columns × rows cards taken from idCardGrid, and builds each card with cardView and the header
 * with schoolView. The result is rendered with the "id_cards" template. A missing name, class,
 * session or designation is printed with fixed default text.
 */
#include "id_cards.h"

#include "../common/document_renderer.h"
#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "../common/roll_order.h"
#include "../store/accessors.h"
#include "class_students.h"

#include <algorithm>
#include <array>

namespace sorvint {
namespace {

constexpr std::array<std::string_view, 3> kDesigns = {"classic", "portrait", "modern"};
constexpr std::array<std::string_view, 4> kDesignations = {"Director", "Principal", "Manager", "Headmaster"};

// Those of the texts that are not empty, joined by ", ".
std::string joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += p;
    }
    return out;
}

std::string imageOrNothing(const Json& record, const char* field) {
    std::string value = fieldText(record, field);
    // Any value that is not an image data URL, such as a photo address, becomes empty text, which
    // also makes the matching has-flag false.
    return isImageDataUrl(value) ? value : std::string();
}

Json schoolView(const Json& school, const IdCardChoice& choice) {
    const std::string name = trimmedField(school, "name");
    // contact1 and contact2 come first; the single "contact" field is used only when both are
    // empty.
    std::string contact = joined({trimmedField(school, "contact1"), trimmedField(school, "contact2")});
    if (contact.empty())
        contact = orDash(trimmedField(school, "contact"));
    const std::string address = trimmedField(school, "address");
    const std::string logo = imageOrNothing(school, "logo");
    const std::string sign = imageOrNothing(school, "directorSign");
    // Only the classic design shows "School Address" when no address is stored; the other designs
    // get the empty address.
    return {
        {"nameUpper", name.empty() ? "SCHOOL NAME" : upperCased(name)},
        {"address", address},
        {"hasAddress", !address.empty()},
        {"addressOrPlaceholder", address.empty() && choice.design == "classic" ? "School Address" : address},
        {"contact", contact},
        {"logo", logo},
        {"hasLogo", !logo.empty()},
        {"signature", sign},
        {"hasSignature", !sign.empty()}};
}

Json cardView(const Json& student, const std::string& className, const IdCardChoice& choice) {
    const std::string name = trimmedField(student, "name");
    const std::string section = trimmedField(student, "section");
    const std::string photo = imageOrNothing(student, "photo");
    // The name shown when none is stored depends on the design: portrait prints "STUDENT", the
    // others print "STUDENT NAME".
    const char* noName = choice.design == "portrait" ? "STUDENT" : "STUDENT NAME";
    // dob is passed to formatDate only when the student is an object that has one; otherwise
    // formatDate gets a null Json.
    return {{"id", fieldText(student, "id")},
            {"nameUpper", name.empty() ? std::string(noName) : upperCased(name)},
            {"father", orDash(trimmedField(student, "fatherName"))},
            {"mother", orDash(trimmedField(student, "motherName"))},
            {"classLine", section.empty() ? className : className + " - " + section},
            {"dob", formatDate(student.is_object() && student.contains("dob") ? student["dob"] : Json(), 0)},
            {"phones",
             orDash(joined({trimmedField(student, "fatherPhone"), trimmedField(student, "motherPhone")}))},
            {"address", orDash(trimmedField(student, "address"))},
            {"photo", photo},
            {"hasPhoto", !photo.empty()}};
}

} // namespace

// An empty design means classic. session and designation are not checked here; idCardsView
// supplies defaults for them later.
IdCardChoice idCardChoice(const Json& options) {
    IdCardChoice choice;
    choice.design = fieldText(options, "design");
    if (choice.design.empty())
        choice.design = "classic";
    if (std::find(kDesigns.begin(), kDesigns.end(), choice.design) == kDesigns.end())
        throw RefusedError("Unknown card layout: " + choice.design);
    choice.session = fieldText(options, "session");
    choice.designation = fieldText(options, "designation");
    return choice;
}

// Any text other than "portrait" or "modern", "classic" included, gets the 2 × 4 grid.
IdCardGrid idCardGrid(std::string_view design) {
    if (design == "portrait")
        return {3, 2};
    if (design == "modern")
        return {2, 3};
    return {2, 4};
}

// For example, portrait gives 3 × 2 = 6 cards a page and classic 2 × 4 = 8.
int idCardsPerPage(std::string_view design) {
    const IdCardGrid grid = idCardGrid(design);
    return grid.columns * grid.rows;
}

Json idCardsView(const Json& school, const Json& classRecord, Json students, const IdCardChoice& choice) {
    // The students are sorted here as well, so the view is in roll order whatever order it is
    // given. The sort is stable, so equal roll numbers keep the order they arrived in.
    std::stable_sort(students.begin(), students.end(), [](const Json& a, const Json& b) {
        return compareRollNo(rollNoOf(a), rollNoOf(b)) < 0;
    });
    std::string className = trimmedField(classRecord, "name");
    if (className.empty())
        className = "—";
    const std::string session = trimmed(choice.session);
    // The designation must match exactly, including case: "principal" is not known and prints
    // "Director".
    const bool known =
        std::find(kDesignations.begin(), kDesignations.end(), choice.designation) != kDesignations.end();

    Json pages = Json::array();
    // Every design gives at least 6 cards a page, so the modulo below never divides by zero.
    const std::size_t perPage = static_cast<std::size_t>(idCardsPerPage(choice.design));
    // A new page is opened at each multiple of perPage. With classic's 8, 19 students give pages
    // of 8, 8 and 3; no students give no pages.
    for (std::size_t i = 0; i < students.size(); ++i) {
        if (i % perPage == 0)
            pages.push_back({{"cards", Json::array()}});
        pages.back()["cards"].push_back(cardView(students[i], className, choice));
    }
    const IdCardGrid grid = idCardGrid(choice.design);
    return {{"design", choice.design},
            {"columns", grid.columns},
            {"rows", grid.rows},
            {"classic", choice.design == "classic"},
            {"portrait", choice.design == "portrait"},
            {"modern", choice.design == "modern"},
            {"session", session.empty() ? "2026-27" : session},
            {"designation", known ? choice.designation : "Director"},
            {"school", schoolView(school, choice)},
            {"pages", pages}};
}

IdCardsDocument idCardsDocument(RecordStore& store, std::int64_t classId, const IdCardChoice& choice) {
    // A missing class gives a null record, so the class is shown as "—" and the file name is built
    // from empty text.
    const Json classRecord = store.get("classes", classId).value_or(Json());
    Json students = classStudentsInRollOrder(store, classId, true);
    // The count is taken before the students are moved into the view.
    const std::size_t count = students.size();
    const Json view = idCardsView(loadSchoolInfo(store), classRecord, std::move(students), choice);
    return {{renderDocument("id_cards", view), idCardsFileName(fieldText(classRecord, "name"))},
            count,
            idCardGrid(choice.design)};
}

std::string idCardsFileName(std::string_view className) {
    return "ID_Cards_" + safeFileNamePart(className) + ".pdf";
}

} // namespace sorvint
