/*
 * Builds the view a document heading renders from the school profile record. It puts a placeholder
 * in place of a blank name and drops a logo that is no document image. It adds flags telling
 * whether a contact number and a logo are present.
 */
#include "school_header.h"

#include "document_text.h"

namespace sorvint {

nlohmann::ordered_json schoolHeaderView(const nlohmann::ordered_json& school) {
    std::string name = trimmed(fieldText(school, "name"));
    if (name.empty())
        name = "School Name";
    std::string logo = fieldText(school, "logo");
    if (!isDocumentImage(logo))
        logo.clear();
    const std::string contact = fieldText(school, "contact1");
    return {{"name", name},
            {"nameUpper", upperCased(name)},
            {"address", fieldText(school, "address")},
            {"contact", contact},
            {"hasContact", !contact.empty()},
            {"logo", logo},
            {"hasLogo", !logo.empty()}};
}

} // namespace sorvint
