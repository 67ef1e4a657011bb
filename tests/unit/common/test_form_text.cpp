/*
 * Checks reading values that forms send. numberOf takes a finite decimal from a JSON number or
 * trimmed text, and recordKeyOf takes a positive whole record key. trimmedText, cutToLength and
 * characterCount work in characters, not bytes, and upperCode makes a trimmed, capitalised code of
 * bounded length. photoAddress builds a photo address, and photoAddressId reads the id back.
 */
#include "common/form_text.h"
#include "common/photo_address.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(FormText, NumbersAndKeysFromWhatAFormSends) {
    struct Case {
        Json given;
        std::optional<double> number;
        std::optional<std::int64_t> key;
    };
    // A key must be a whole number above zero, so 0, -4 and 7.5 are numbers but not keys. No-break
    // and ideographic spaces are trimmed like blanks. Hex, inf, trailing letters and a bare
    // exponent are refused.
    const Case cases[] = {
        {"12", 12, 12},
        {" 7 ", 7, 7},
        {"+3", 3, 3},
        {7.5, 7.5, std::nullopt},
        {"7.5", 7.5, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"0", 0, std::nullopt},
        {"-4", -4, std::nullopt},
        {Json(), std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt},
        {"\u00A0 9\u3000", 9, 9},
        {"0x10", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberOf(c.given), c.number) << c.given.dump();
        EXPECT_EQ(recordKeyOf(c.given), c.key) << c.given.dump();
    }
}

TEST(FormText, TrimCutAndCodes) {
    // A byte order mark and a no-break space are trimmed. A number becomes its text, and null
    // becomes empty text.
    EXPECT_EQ(trimmedText(" \uFEFFClass 1\u00A0"), "Class 1");
    EXPECT_EQ(trimmedText(12), "12");
    EXPECT_EQ(trimmedText(Json()), "");
    // Length counts characters, not bytes, so the Devanagari word has three.
    EXPECT_EQ(cutToLength("राम श्याम", 3), "राम");
    EXPECT_EQ(characterCount("राम"), 3u);
    EXPECT_EQ(upperCode(" eng-lit-ii ", 6), "ENG-LI");
    // Cutting "ab cdef" to 3 characters leaves "ab " with a trailing blank, which is then removed.
    EXPECT_EQ(upperCode("ab cdef", 3), "AB"); // cut, then trimmed again
}

TEST(PhotoAddress, BuiltAndReadBackOneWay) {
    EXPECT_EQ(photoAddress(12, "ab12"), "photo/12?v=ab12");
    // Only photo/ followed by a positive decimal id, with an optional ?v= part, yields an id.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"photo/12?v=ab12", 12},     {"photo/12", 12},
        {"photo/0", std::nullopt},   {"photo/", std::nullopt},
        {"photo/12x", std::nullopt}, {"photos/12", std::nullopt},
        {"photo/-1", std::nullopt},  {"data:image/png;base64,xx", std::nullopt},
    };
    for (const auto& [address, id] : cases)
        EXPECT_EQ(photoAddressId(address), id) << address;
    // The address must carry the given id, and id 0 is never a photo.
    EXPECT_TRUE(isOwnPhotoAddress("photo/12?v=1", 12));
    EXPECT_FALSE(isOwnPhotoAddress("photo/12?v=1", 13));
    EXPECT_FALSE(isOwnPhotoAddress("photo/0", 0));
}
