/*
 * Tests the rewriting of a stored student text for lists. Only a top-level photo that is a
 * non-empty string is replaced with the address listedPhotoAddress gives for that id and photo;
 * every other byte stays as written, and the result still parses. The tag must change with any
 * change to the photo and is 8 characters long.
 */
#include "common/json.h"
#include "store/photo_listing.h"
#include "store/record_store.h"

#include <gtest/gtest.h>

using namespace sorvint;

TEST(PhotoListing, ReplacesOnlyTheTopLevelPhotoText) {
    const std::string addr = listedPhotoAddress(7, "data:image/jpeg;base64,AAAA");
    struct Case {
        std::string in;
        std::string expected;
    };
    // Nested "photo" keys and strings holding brackets or escaped quotes come before the real
    // member, so a scanner that tracks neither nesting nor strings would rewrite the wrong one.
    const Case cases[] = {
        {R"({"name":"A","photo":"data:image/jpeg;base64,AAAA","x":1})",
         R"({"name":"A","photo":")" + addr + R"(","x":1})"},
        {R"({"photo":"","name":"A"})", R"({"photo":"","name":"A"})"},
        {R"({"name":"A"})", R"({"name":"A"})"},
        {R"({"photo":null})", R"({"photo":null})"},
        {R"({"photo":5,"n":{"photo":"keep"}})", R"({"photo":5,"n":{"photo":"keep"}})"},
        {R"({"n":{"photo":"keep","a":[1,"]}",{"b":"\"}"}]},"photo":"data:image/jpeg;base64,AAAA"})",
         R"({"n":{"photo":"keep","a":[1,"]}",{"b":"\"}"}]},"photo":")" + addr + R"("})"},
        {"{ \"s\" : \"a\\\\\" ,\n \"photo\" : \"data:image/jpeg;base64,AAAA\" }",
         "{ \"s\" : \"a\\\\\" ,\n \"photo\" : \"" + addr + "\" }"},
    };
    for (const auto& c : cases) {
        const std::string out = listedStudentText(7, c.in);
        EXPECT_EQ(out, c.expected) << c.in;
        EXPECT_TRUE(Json::accept(out)) << out;
    }
    // A photo written with escapes is read by the parser and gets the same address as its real text.
    EXPECT_EQ(Json::parse(listedStudentText(7, R"({"photo":"data:image\/jpeg;base64,AAAA"})"))["photo"],
              addr);
}

TEST(PhotoListing, TagFollowsThePhoto) {
    const std::string a(40000, 'A');
    std::string b = a;
    // One byte changed in the middle of the photo must change the tag.
    b[20001] = 'B';
    EXPECT_EQ(photoTag(a), photoTag(std::string(40000, 'A')));
    EXPECT_NE(photoTag(a), photoTag(b));
    EXPECT_NE(photoTag(a), photoTag(a + "A"));
    EXPECT_EQ(photoTag(a).size(), 8u);
}
