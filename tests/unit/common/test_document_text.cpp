/*
 * Checks the text helpers used when building documents. These decide which image addresses may go
 * into a page or into a style, how any text becomes part of a file name, how case and blanks are
 * handled and which colours are accepted. Also checked is schoolHeaderView, which turns a school
 * profile record into the view that the header template reads. Each check is a table of inputs
 * with the answer expected.
 */
#include "common/document_text.h"
#include "common/school_header.h"

#include <gtest/gtest.h>

using namespace sorvint;
using Json = nlohmann::ordered_json;

TEST(DocumentText, OnlyImageDataAndOwnPhotoAddressesAreImages) {
    // Accepted forms are a data:image address with the lowercase scheme, or photo/<id> with an
    // optional non-empty ?v= value. Other data types, web and javascript addresses, an empty id or
    // version, extra path segments, a quote in the version and a leading slash are refused.
    const std::pair<const char*, bool> cases[] = {
        {"data:image/png;base64,iVBO", true},
        {"data:image/svg+xml,%3Csvg%3E", true},
        {"photo/12", true},
        {"photo/12?v=a1b2", true},
        {"", false},
        {"data:text/html,<script>", false},
        {"DATA:image/png;base64,x", false},
        {"https://example.in/logo.png", false},
        {"javascript:alert(1)", false},
        {"photo/", false},
        {"photo/12?v=", false},
        {"photo/12/../../x", false},
        {"photo/12?v=a\" onerror=\"x", false},
        {"/photo/12", false},
    };
    for (const auto& [address, image] : cases)
        EXPECT_EQ(isDocumentImage(address), image) << address;
}

TEST(DocumentText, OnlyBase64ImageDataGoesInsideAStyle) {
    // This check is stricter than isDocumentImage. It needs data:image/<type>;base64, followed by
    // a non-empty payload with no quote or parenthesis, since either could end a CSS url().
    // Percent-encoded svg, a missing type, extra parameters and photo addresses are refused.
    const std::pair<const char*, bool> cases[] = {
        {"data:image/jpeg;base64,/9j/4AAQSkZJRg==", true},
        {"data:image/svg+xml;base64,PHN2Zz4=", true},
        {"data:image/png;base64,", false},
        {"data:image/png;base64,iVBO')", false},
        {"data:image/png;base64,iVBO\"),url(http://x", false},
        {"data:image/svg+xml,%3Csvg%3E", false},
        {"data:image/;base64,iVBO", false},
        {"data:image/png;charset=x;base64,iVBO", false},
        {"photo/12", false},
        {"", false},
    };
    for (const auto& [address, image] : cases)
        EXPECT_EQ(isImageDataUrl(address), image) << address;
}

TEST(DocumentText, SafeFileNameParts) {
    // Path separators, colon, quote, angle brackets, pipe, ?, * and control characters become
    // underscores. Surrounding blanks and trailing dots are dropped, and non-Latin letters are
    // kept.
    const std::pair<const char*, const char*> cases[] = {
        {"Class 5", "Class 5"}, {"9/A: \"Rose\" <B>", "9_A_ _Rose_ _B_"}, {"..\\..\\x", ".._.._x"},
        {" LKG... ", "LKG"},    {"a\tb\nc|d?e*", "a_b_c_d_e_"},           {"कक्षा 5", "कक्षा 5"},
    };
    for (const auto& [text, part] : cases)
        EXPECT_EQ(safeFileNamePart(text), part) << text;
}

TEST(DocumentText, CapitalsBlanksAndColours) {
    // é becomes É, while ß, ÿ, the division sign and Devanagari are left as they are. Double
    // blanks are kept.
    EXPECT_EQ(upperCased("Green  valley <b>école</b> ß ÿ ÷ विद्या"), "GREEN  VALLEY <B>ÉCOLE</B> ß ÿ ÷ विद्या");
    // Each run of blanks, including tabs, newlines and a no-break space, becomes one underscore.
    // Blanks at either end also become an underscore rather than being trimmed.
    EXPECT_EQ(blanksAsUnderscores("Green Valley \t School"), "Green_Valley_School");
    EXPECT_EQ(blanksAsUnderscores(" a\xC2\xA0\nb "), "_a_b_");
    EXPECT_EQ(trimmed(" \t a b \n"), "a b");
    // A colour is # followed by exactly three or six hex digits in either case; any text after
    // them is refused.
    for (const char* good : {"#fff", "#EDF7ED", "#0f4c75"})
        EXPECT_TRUE(isHexColour(good)) << good;
    for (const char* bad : {"", "fff", "#ffff", "#gggggg", "red", "#fff;background:url(x)"})
        EXPECT_FALSE(isHexColour(bad)) << bad;
}

TEST(SchoolHeader, FromTheProfileRecord) {
    // A null record gives the default name, empty fields and both flags false.
    EXPECT_EQ(schoolHeaderView(nullptr), Json::parse(R"({"name":"School Name","nameUpper":"SCHOOL NAME",
        "address":"","contact":"","hasContact":false,"logo":"","hasLogo":false})"));
    // The name is trimmed, the address is kept as given and the number in contact1 becomes text.
    // The web logo address is dropped because it is not a document image.
    const Json school = {{"name", "  Vidya Niketan\t"},
                         {"address", " Kota\nRajasthan"},
                         {"contact1", 9876543210LL},
                         {"logo", "https://example.in/logo.png"}};
    EXPECT_EQ(schoolHeaderView(school), Json::parse(R"({"name":"Vidya Niketan","nameUpper":"VIDYA NIKETAN",
        "address":" Kota\nRajasthan","contact":"9876543210","hasContact":true,"logo":"","hasLogo":false})"));
    // A photo address survives as the logo, and a blank name falls back to the default.
    EXPECT_EQ(schoolHeaderView({{"name", " "}, {"logo", "photo/3?v=ab"}})["logo"], "photo/3?v=ab");
    EXPECT_EQ(schoolHeaderView({{"name", " "}})["name"], "School Name");
}
