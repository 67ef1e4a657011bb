/*
 * Builds the data for the "admission_form" template and renders it into a named printed document.
 * admissionFormView checks the background colour first, then lays out each section of the form as
 * a list of {label, width} entries made by fields(). The two parent blocks come from parent().
 * admissionFormDocument renders that view and names the file after the school name held in the
 * view's header.
 */
#include "admission_form.h"

#include "../common/document_renderer.h"
#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/school_header.h"

#include <initializer_list>
#include <utility>

namespace sorvint {
namespace {

// Each field is a label over a blank line, its width a share of its row.
Json fields(std::initializer_list<std::pair<const char*, int>> list) {
    // Labels and widths keep the order they are listed in, so the template gets the fields in that
    // order.
    Json out = Json::array();
    for (const auto& [label, width] : list)
        out.push_back({{"label", label}, {"width", width}});
    return out;
}

// Father and Mother get the same four fields; only the block's title differs.
Json parent(const char* title) {
    return {{"title", title},
            {"fields", fields({{"Name", 100}, {"Occupation", 55}, {"Education", 40}, {"Phone", 100}})}};
}

} // namespace

Json admissionFormView(const Json& school, std::string_view background) {
    // The colour is checked before any of the view is built, so a refused background stops the
    // whole document.
    if (!isHexColour(background))
        throw RefusedError("The background must be a colour written #rrggbb");
    // Labels go to the template exactly as written, asterisks and the rupee sign included.
    return {
        {"documentTitle", "Student Admission Form"},
        {"school", schoolHeaderView(school)},
        {"background", std::string(background)},
        {"studentFields", fields({{"Full Name of Student *", 100},
                                  {"Father's Name *", 50},
                                  {"Mother's Name *", 47},
                                  {"Date of Birth *", 30},
                                  {"Gender *", 18},
                                  {"Nationality *", 23},
                                  {"Caste Category", 20},
                                  {"Aadhar No *", 30},
                                  {"Mother Tongue", 22},
                                  {"Class Applied for", 21}})},
        {"previousSchoolFields",
         fields({{"Last School Attended", 65}, {"Last Class", 32}, {"TC Number", 32}})},
        {"parents", Json::array({parent("Father"), parent("Mother")})},
        {"addressFields", fields({{"Residential Address", 65}, {"Email", 32}})},
        {"healthFields", fields({{"Does student need special attention? (NO/YES), If yes, Describe.", 79},
                                 {"Blood Group", 18}})},
        {"signatures", Json::array({"Parent's Signature", "Student's Signature", "Principal / Director"})},
        {"officeFields", fields({{"Admission No.", 15},
                                 {"Class", 15},
                                 {"Roll No.", 15},
                                 {"SR No.", 15},
                                 {"Total Fee (₹)", 15},
                                 {"Verified By", 17}})},
    };
}

PrintedDocument admissionFormDocument(const Json& school, std::string_view background) {
    // The name is read back from the header view rather than the raw record, so the file is named
    // after what the header prints; get<std::string> expects that name to be a string.
    const Json view = admissionFormView(school, background);
    return {renderDocument("admission_form", view),
            admissionFileName(view["school"]["name"].get<std::string>())};
}

std::string admissionFileName(std::string_view schoolName) {
    // For example, "Green Valley School" gives "AdmissionForm_Green_Valley_School.pdf".
    return "AdmissionForm_" + blanksAsUnderscores(schoolName) + ".pdf";
}

} // namespace sorvint
