/*
 * Tests the text-level JSON helpers by holding them to the parser. The scanner must accept exactly
 * what Json::accept accepts, give line and column on an error, and bound nesting at kMaxJsonDepth
 * without recursing. The compact and indented rewriters must reproduce the parser's own dump
 * forms. The member and element walkers must split raw text in the right places, even around
 * strings holding brackets, quotes and escapes.
 */
#include "common/json.h"
#include "common/json_depth.h"
#include "store/json_text.h"

#include <gtest/gtest.h>

using namespace sorvint;

namespace {
// Turns the scanner's throw into a yes or no to compare with Json::accept; an exception of any
// other type escapes and fails the test.
bool scannerAccepts(const std::string& text) {
    try {
        checkJsonText(text);
        return true;
    } catch (const JsonTextError&) {
        return false;
    }
}
} // namespace

// The scanner must accept exactly what the record store can read back, or a restored record would
// break every page that lists its store.
TEST(JsonText, AcceptsWhatTheParserAccepts) {
    // The loop checks only agreement with the parser, so each case's expected answer comes from
    // Json::accept itself, not from the group it is listed in.
    const std::string cases[] = {
        "{}", "[]", "[1,2]", " {\"a\" : [true,false,null, -0.5e+3, 0, 10]} ", "\"\\u00e9\\n\\\"\\\\/\"",
        "\"\\ud83d\\ude00\"", "\"é नमस्ते 😀\"", "{\"a\":{\"b\":[[],{}]}}", "123456789012345678901234567890",
        // refused
        "", "{", "[1 2]", "{\"a\":1,}", "[1,]", "{\"a\"}", "{a:1}", "01", "1.", "-", ".5", "1e", "+1", "nul",
        "True", "[1]]", "\"a\nb\"", "\"\\x\"", "\"\\u12g4\"", "\"\\ud800\"", "\"\\udc00\"",
        "\"\\ud800\\u0041\"", "\"\xff\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"abc", "1e400", "-1e400",
        "{\"a\":1}x", "\"\\"};
    for (const auto& text : cases)
        EXPECT_EQ(scannerAccepts(text), Json::accept(text)) << text;
}

TEST(JsonText, ErrorsSayWhereTheTextWentWrong) {
    try {
        // The colon after "b" is missing on the third line. In `  "b" 2` the 2 stands at column 7,
        // counting from 1.
        checkJsonText("{\n  \"a\": 1,\n  \"b\" 2\n}");
        FAIL();
    } catch (const JsonTextError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3, column 7"), std::string::npos) << e.what();
    }
}

TEST(JsonText, NestingIsCheckedWithoutRecursionAndBounded) {
    // Builds depth openers, a 1, then depth closers; with the object opener each level is one key
    // "a".
    auto nested = [](std::size_t depth, const char* open, const char* close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += open;
        text += "1";
        for (std::size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // Exactly kMaxJsonDepth levels must pass, whether of arrays or of objects.
    EXPECT_NO_THROW(checkJsonText(nested(kMaxJsonDepth, "[", "]")));
    EXPECT_NO_THROW(checkJsonText(nested(kMaxJsonDepth, "{\"a\":", "}")));
    // One level past the limit, and a depth of 200000 that would be far too deep for a scanner
    // recursing once per level.
    for (std::size_t depth : {kMaxJsonDepth + 1, std::size_t(200000)}) {
        for (auto [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
            try {
                checkJsonText(nested(depth, open, close));
                ADD_FAILURE() << depth << " levels accepted";
            } catch (const JsonTextError& e) {
                EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels"), std::string::npos)
                    << e.what();
            }
        }
    }
    // Unclosed openers past the limit must be refused as well.
    std::string deep(200000, '[');
    EXPECT_THROW(checkJsonText(deep), JsonTextError);
    // The quick count skips strings, escaped quotes included.
    EXPECT_EQ(jsonNesting(R"({"a":"[[[\"[[","b":[[1]]})"), 3u);
    // 1000 openers give kMaxJsonDepth + 1, so the count is capped one past the limit.
    EXPECT_EQ(jsonNesting(std::string(1000, '[')), kMaxJsonDepth + 1);
}

TEST(JsonText, IndentedAndCompactFormsMatchTheParsersOwn) {
    Json rec = Json::parse(R"({"id":7,"name":"A \"quoted\" {name} [x], with: colons","e":{},"l":[],)"
                           R"("n":[1,{"k":[true,null]},"s\\"],"u":"₹ नमस्ते","neg":-2.5,"t":"\\\""})");
    std::string compact;
    // Starts from the parser's 4-space form; the strings holding braces, colons and escaped quotes
    // must come through untouched.
    appendCompactJson(rec.dump(4), compact);
    EXPECT_EQ(compact, rec.dump());
    std::string indented;
    // At depth 0 the result must equal dump(2), two spaces per level.
    appendIndentedJson(rec.dump(), 0, indented);
    EXPECT_EQ(indented, rec.dump(2));
    // At a depth, the inner lines shift and the first line does not.
    std::string nested;
    appendIndentedJson(R"({"a":[1]})", 2, nested);
    // At depth 2 the first line is not indented, the inner lines start at 6 and 8 spaces, and the
    // closing brace sits at 4.
    EXPECT_EQ(nested, "{\n      \"a\": [\n        1\n      ]\n    }");
}

TEST(JsonText, WalksMembersAndElementsWithEscapedNames) {
    std::string obj = R"( { "st\u006fres" : {"x":"}]"} , "b\"" : [ "a\\", {"c":[1]} , 3 ] } )";
    std::vector<std::pair<std::string, std::string>> members;
    // Returns true for an object; the callback gets each decoded key and the value's raw text,
    // with spacing trimmed.
    EXPECT_TRUE(forEachJsonMember(
        obj, [&](const std::string& k, std::string_view v) { members.emplace_back(k, std::string(v)); }));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], std::make_pair(std::string("stores"), std::string(R"({"x":"}]"})")));
    EXPECT_EQ(members[1].first, "b\"");
    std::vector<std::string> elements;
    EXPECT_TRUE(forEachJsonElement(members[1].second, [&](std::string_view e) { elements.emplace_back(e); }));
    EXPECT_EQ(elements, (std::vector<std::string>{R"("a\\")", R"({"c":[1]})", "3"}));
    // False when the text is not of the kind walked: an object passed as an array, or an array
    // passed as an object.
    EXPECT_FALSE(forEachJsonElement(members[0].second, [](std::string_view) {}));
    EXPECT_FALSE(forEachJsonMember("[1]", [](const std::string&, std::string_view) {}));
}
