#include "receipt_parts.h"

#include "../common/document_text.h"
#include "../common/errors.h"

namespace sorvint {

Json receiptSchoolView(const Json& school) {
    std::string name = trimmed(fieldText(school, "name"));
    if (name.empty())
        name = "School Name";
    std::string phones;
    for (const char* field : {"contact1", "contact2"}) {
        const std::string number = fieldText(school, field);
        if (number.empty())
            continue;
        phones += (phones.empty() ? "" : ", ") + number;
    }
    // Only an image carried inside the record: anything else would reach outside the document.
    std::string logo = fieldText(school, "logo");
    if (!logo.starts_with("data:image/"))
        logo.clear();
    return {{"name", name},     {"address", fieldText(school, "address")},
            {"phones", phones}, {"hasPhones", !phones.empty()},
            {"logo", logo},     {"hasLogo", !logo.empty()}};
}

Json receiptSheetView(const Json& school, const std::string& heading,
                      const std::vector<ReceiptRows>& sections, const std::string& totalLabel,
                      const std::string& totalValue) {
    Json groups = Json::array();
    for (const auto& rows : sections) {
        Json list = Json::array();
        for (const auto& [label, value] : rows)
            list.push_back({{"label", label}, {"value", value}});
        groups.push_back({{"first", groups.empty()}, {"rows", list}});
    }
    return {{"school", receiptSchoolView(school)},
            {"heading", heading},
            {"sections", groups},
            {"total", {{"label", totalLabel}, {"value", totalValue}}}};
}

Json receiptLook(const std::string& look) {
    if (look != "print" && look != "sheet")
        throw RefusedError("A receipt is laid out for \"print\" or \"sheet\"");
    return {{"look", look}, {"autoPrint", look == "print"}};
}

} // namespace sorvint
