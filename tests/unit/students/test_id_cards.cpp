/*
 * Tests the ID card sheet. It checks how idCardsView sorts students by roll number and splits them
 * into pages, and how idCardChoice validates and fills in options. The pure functions are called
 * directly with hand-made JSON. The door tests save classes and students first, then read
 * getIdCardsDocument back through the command door, checking its HTML, file name and grid. The
 * last test checks that only image data URLs for the logo and signature reach the sheet's
 * unescaped style sheet.
 */
#include "door_fixture.h"
#include "students/id_cards.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {

// Builds students in descending id and roll order, so a view that kept input order would put
// S<count> first and fail the S1 check.
Json studentsWithRolls(int count) {
    Json out = Json::array();
    for (int i = count; i >= 1; --i)
        out.push_back({{"id", i}, {"name", "S" + std::to_string(i)}, {"rollNo", std::to_string(i)}});
    return out;
}

// Reduces a view to the uppercase card names on each page, keeping page boundaries so tests can
// compare page sizes and order.
std::vector<std::vector<std::string>> pageNames(const Json& view) {
    std::vector<std::vector<std::string>> out;
    for (const auto& page : view["pages"]) {
        out.emplace_back();
        for (const auto& card : page["cards"])
            out.back().push_back(card["nameUpper"].get<std::string>());
    }
    return out;
}

} // namespace

TEST(IdCards, CardsGoInRollOrderAndFillTheirPrintedPages) {
    struct Case {
        const char* design;
        int students;
        std::vector<size_t> perPage;
    };
    // A page holds 8 classic cards or 6 portrait or modern ones. For example, 13 modern students
    // fill 6 and 6 and leave 1 on a third page, while 0 students yield no pages at all.
    for (const Case& c : {Case{"classic", 9, {8, 1}}, Case{"portrait", 7, {6, 1}},
                          Case{"modern", 13, {6, 6, 1}}, Case{"classic", 8, {8}}, Case{"modern", 0, {}}}) {
        const Json view = idCardsView(nullptr, {{"name", "Class 5"}}, studentsWithRolls(c.students),
                                      idCardChoice({{"design", c.design}}));
        std::vector<size_t> sizes;
        for (const auto& page : pageNames(view))
            sizes.push_back(page.size());
        EXPECT_EQ(sizes, c.perPage) << c.design << " " << c.students;
        if (c.students > 0) {
            EXPECT_EQ(view["pages"][0]["cards"][0]["nameUpper"], "S1") << c.design;
        }
    }
    // The roll numbers are deliberately mixed: strings, a number, and one missing entirely, to
    // check how the sort treats each kind.
    Json rolls = Json::array({{{"name", "ten"}, {"rollNo", "10"}},
                              {{"name", "none"}},
                              {{"name", "two"}, {"rollNo", 2}},
                              {{"name", "one"}, {"rollNo", "1"}}});
    const Json view = idCardsView(nullptr, nullptr, rolls, idCardChoice(Json::object()));
    // A missing roll sorts first, and rolls compare as numbers, not text: "10" comes after 2,
    // where a string sort would put it before.
    EXPECT_EQ(pageNames(view), (std::vector<std::vector<std::string>>{{"NONE", "ONE", "TWO", "TEN"}}));
    // With no class given, each card's class line shows a dash.
    EXPECT_EQ(view["pages"][0]["cards"][1]["classLine"], "—");
}

TEST(IdCards, ChoicesAndTheirFallbacks) {
    const Json view =
        idCardsView(nullptr, nullptr, Json::array(),
                    idCardChoice({{"design", "modern"}, {"session", " \t"}, {"designation", "Owner"}}));
    // A session of only whitespace counts as empty and is replaced by a fixed preset.
    EXPECT_EQ(view["session"], "2026-27");
    // "Owner" is not kept as a designation and falls back to "Director", whereas "Headmaster"
    // below is kept as given.
    EXPECT_EQ(view["designation"], "Director");
    EXPECT_EQ(idCardChoice({{"designation", "Headmaster"}}).designation, "Headmaster");
    EXPECT_EQ(idCardChoice(Json::object()).design, "classic");
    EXPECT_THROW(idCardChoice({{"design", "landscape"}}), RefusedError);
    // Each of '/', ':', '<' and '>' becomes '_' while spaces stay, so "Class 9/A: <Rose>" gives
    // "Class 9_A_ _Rose_".
    EXPECT_EQ(idCardsFileName("Class 9/A: <Rose>"), "ID_Cards_Class 9_A_ _Rose_.pdf");
}

class IdCardsDoor : public DoorTest {};

TEST_F(IdCardsDoor, TheDocumentCarriesItsCardsAndSafeName) {
    const Json cls = result("saveClass", Json::array({{{"name", "Class 5 \"B\""}}}));
    const Json empty = result("saveClass", Json::array({{{"name", "Class 6"}}}));
    for (const char* roll : {"10", "2", "1"})
        result("saveStudent",
               Json::array({{{"classId", cls}, {"rollNo", roll}, {"name", std::string("R") + roll}}}));

    const Json doc = result("getIdCardsDocument", Json::array({cls, {{"design", "portrait"}}}));
    EXPECT_EQ(doc["count"], 3);
    // The double quotes in the class name become '_' in the file name.
    EXPECT_EQ(doc["fileName"], "ID_Cards_Class 5 _B_.pdf");
    const std::string html = doc["html"].get<std::string>();
    // The students were saved with rolls 10, 2, 1 but render as 1, 2, 10: the door sorts
    // numerically as well.
    EXPECT_LT(html.find(">R1<"), html.find(">R2<"));
    EXPECT_LT(html.find(">R2<"), html.find(">R10<"));

    EXPECT_EQ(result("getIdCardsDocument", Json::array({empty}))["count"], 0);
    // An unknown design is refused, and the refusal echoes the value exactly as given.
    EXPECT_EQ(refusal("getIdCardsDocument", Json::array({cls, {{"design", "<x>"}}})),
              "Unknown card layout: <x>");
    // The cards' session preset: the session the page's day lies in.
    EXPECT_EQ(result("getSessionText", Json::array({"2026-03-31", 0})), "2025-26");
}

// The sheet and its PDF place the cards on one grid a design, named once by the engine: the print
// sheet's columns and slot scale and the PDF's slots all come from it.
TEST_F(IdCardsDoor, TheSheetAndItsPdfShareOneGridADesign) {
    // For each design, columns times rows must equal idCardsPerPage. Both numbers must also appear
    // in the HTML's data attributes and CSS grid, so changing a grid in one place but not the
    // others fails here.
    const Json cls = result("saveClass", Json::array({{{"name", "Class 5"}}}));
    result("saveStudent", Json::array({{{"classId", cls}, {"rollNo", "1"}, {"name", "R1"}}}));
    struct Case {
        const char* design;
        int columns;
        int rows;
    };
    for (const Case& c : {Case{"classic", 2, 4}, Case{"portrait", 3, 2}, Case{"modern", 2, 3}}) {
        const Json doc = result("getIdCardsDocument", Json::array({cls, {{"design", c.design}}}));
        EXPECT_EQ(doc["columns"], c.columns) << c.design;
        EXPECT_EQ(doc["rows"], c.rows) << c.design;
        EXPECT_EQ(idCardsPerPage(c.design), c.columns * c.rows) << c.design;
        const std::string html = doc["html"].get<std::string>();
        const std::string columns = std::to_string(c.columns);
        EXPECT_NE(html.find("data-columns=\"" + columns + "\" data-rows=\"" + std::to_string(c.rows) + "\""),
                  std::string::npos)
            << c.design;
        EXPECT_NE(html.find("grid-template-columns: repeat(" + columns + ", minmax(0, 1fr))"),
                  std::string::npos)
            << c.design;
    }
}

// The logo and the signature stand once in the sheet's style sheet, unescaped: only a checked image
// data URL may get there; anything else leaves the card without the image.
TEST_F(IdCardsDoor, OnlyImageDataUrlsReachTheStyleSheet) {
    const Json cls = result("saveClass", Json::array({{{"name", "Class 5"}}}));
    result("saveStudent", Json::array({{{"classId", cls}, {"rollNo", "1"}, {"name", "R1"}}}));
    // A well-formed image data URL whose base64 text includes '+', '/' and '=', characters the
    // check must accept.
    const std::string good = "data:image/png;base64,iVBORw0KGgo+/=";
    // Values that must be turned away: ones that would break out of the url() or the style
    // element, a script scheme, a plain web address, and a data URL whose type is not an image.
    const std::string bad[] = {
        "data:image/png;base64,AAAA'); } body { background: url('https://evil.example/x",
        "data:image/png;base64,AAAA</style><script>alert(1)</script>",
        "javascript:alert(1)",
        "https://evil.example/logo.png",
        "data:text/html;base64,PHNjcmlwdD4=",
    };
    for (const std::string& value : bad) {
        result("saveSchoolInfo", Json::array({{{"name", "S"}, {"logo", value}, {"directorSign", value}}}));
        const std::string html = result("getIdCardsDocument", Json::array({cls}))["html"].get<std::string>();
        EXPECT_EQ(html.find(value), std::string::npos) << value;
        EXPECT_EQ(html.find("evil"), std::string::npos) << value;
        // When the value is rejected, no logo rule is written at all and the card carries the
        // no-logo class instead.
        EXPECT_EQ(html.find(".idc-logo-img {"), std::string::npos) << value;
        EXPECT_NE(html.find("idc-logo-none"), std::string::npos) << value;
    }
    result("saveSchoolInfo", Json::array({{{"name", "S"}, {"logo", good}, {"directorSign", good}}}));
    const std::string html = result("getIdCardsDocument", Json::array({cls}))["html"].get<std::string>();
    // The accepted value appears verbatim inside url('...') in both the logo rule and the
    // signature rule.
    EXPECT_NE(html.find(".idc-logo-img { background-image: url('" + good + "'); }"), std::string::npos);
    EXPECT_NE(html.find(".idc-sign-img { background-image: url('" + good + "'); }"), std::string::npos);
}
