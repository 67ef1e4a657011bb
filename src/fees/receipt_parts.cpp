/*
 * Builds the JSON pieces that class-fee and transport-fee receipts combine. These are the school
 * header, label–value rows grouped into sections, the number, date, mode and remarks rows, the
 * chosen layout and the final render. The pieces meet in this order: rows from receiptNumberRows
 * and addModeAndRemarks go into receiptSheetView, and its view is handed with receiptLook's layout
 * to receiptAnswer.
 */
#include "receipt_parts.h"

#include "../common/amount_words.h"
#include "../common/document_renderer.h"
#include "../common/document_text.h"
#include "../common/errors.h"
#include "../common/format.h"
#include "../common/record_id.h"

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
        // Only filled numbers are joined, so with only contact2 filled the result is that number
        // alone, with no leading comma.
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

namespace {

Json rowsView(const ReceiptRows& rows) {
    Json list = Json::array();
    for (const auto& row : rows) {
        Json items = Json::array();
        for (const auto& item : row.items)
            items.push_back({{"text", item}, {"sep", !items.empty()}});
        list.push_back({{"label", row.label}, {"value", row.value}, {"items", items}});
    }
    return list;
}

} // namespace

Json receiptSheetView(const Json& school, const std::string& heading,
                      const std::vector<ReceiptRows>& sections, const std::string& totalLabel, double total,
                      const ReceiptRows& afterTotal) {
    Json groups = Json::array();
    for (const auto& rows : sections)
        groups.push_back({{"first", groups.empty()}, {"rows", rowsView(rows)}});
    return {
        {"school", receiptSchoolView(school)},
        {"heading", heading},
        {"sections", groups},
        {"total", {{"label", totalLabel}, {"value", formatRupee(total)}, {"words", rupeesInWords(total)}}},
        {"afterTotal", rowsView(afterTotal)}};
}

Json receiptLook(const std::string& look) {
    if (look != "print" && look != "sheet")
        throw RefusedError("A receipt is laid out for \"print\" or \"sheet\"");
    return {{"look", look}, {"autoPrint", look == "print"}};
}

std::optional<Json> studentOfPayment(RecordStore& store, const Json& payment) {
    const auto sid = recordIdOf(payment.value("studentId", Json()));
    // The store is asked only when the payment holds a readable student id; otherwise nothing is
    // returned without a lookup.
    return sid ? store.get("students", *sid) : std::nullopt;
}

ReceiptRows receiptNumberRows(const Json& payment, int utcOffsetMinutes) {
    const std::string receiptNo = fieldText(payment, "receiptNo");
    const Json date = payment.value("date", Json());
    return {{"Receipt No.", receiptNo.empty() ? "—" : receiptNo},
            {"Date",
             date.is_string() && date.get<std::string>().empty() ? "—" : formatDate(date, utcOffsetMinutes)}};
}

void addModeAndRemarks(ReceiptRows& rows, const Json& payment) {
    const std::string mode = fieldText(payment, "mode");
    const std::string remarks = fieldText(payment, "remarks");
    // A mode that is missing or empty prints as "Cash", while the remarks row is added only when
    // there is text.
    rows.push_back({"Payment Mode", mode.empty() ? "Cash" : mode});
    if (!remarks.empty())
        rows.push_back({"Remarks", remarks});
}

std::string receiptFileName(const std::string& lead, const std::string& receiptNo) {
    // With lead "Receipt" and number "RCP-0042" this gives "Receipt-RCP-0042.pdf"; an empty number
    // gives "Receipt-receipt.pdf".
    return lead + "-" + (receiptNo.empty() ? std::string("receipt") : receiptNo) + ".pdf";
}

Json receiptAnswer(const char* templateName, Json view, const Json& layout, const std::string& fileName) {
    // update overwrites view keys that share a name with a layout key, so `look` and `autoPrint`
    // always come from the layout.
    view.update(layout);
    return {{"html", renderDocument(templateName, view)}, {"fileName", fileName}};
}

} // namespace sorvint
