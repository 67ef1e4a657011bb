// The golden-file runner itself: a failing case says where it parts from its expected file and
// leaves what it got beside it, and every document's cases are run by some subsystem's tests.
#include "golden_documents.h"

#include <set>

namespace fs = std::filesystem;

TEST(GoldenFiles, TheFirstDifferingLineIsNamed) {
    struct Case {
        const char* expected;
        const char* actual;
        const char* said; // nullptr: no difference
    };
    const Case cases[] = {
        {"a\nb\nc\n", "a\nb\nc\n", nullptr},
        {"a\nb\nc\n", "a\nB\nc\n", "line 2\n  expected: b\n  actual:   B"},
        {"a\nb\n", "a\nb\nc\n", "line 3\n  expected: (end of text)\n  actual:   c"},
        {"a\nb\nc\n", "a\n", "line 2\n  expected: b\n  actual:   (end of text)"},
        {"a\nb\n", "a\nb", "line 2: the texts differ in their last line break"},
    };
    for (const auto& c : cases) {
        const auto said = golden::firstDifference(c.expected, c.actual);
        if (c.said)
            EXPECT_EQ(said.value_or("(none)"), c.said) << c.actual;
        else
            EXPECT_FALSE(said) << *said;
    }
}

TEST(GoldenFiles, AFailingCaseLeavesActualHtmlBesideItsExpectedFile) {
    TempDir dir;
    const fs::path folder = dir.str();
    golden::writeFile(folder / "expected.html", "<p>\n<b>Receipt</b>\n</p>\n");

    const auto said =
        golden::compareWithGolden(folder, "expected.html", "actual.html", "<p>\n<b>Rec</b>\n</p>\n");
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("first at line 2\n  expected: <b>Receipt</b>\n  actual:   <b>Rec</b>"),
              std::string::npos)
        << *said;
    EXPECT_EQ(golden::readFile(folder / "actual.html"), "<p>\n<b>Rec</b>\n</p>\n");

    // Once the case matches again, the old actual file goes.
    EXPECT_FALSE(
        golden::compareWithGolden(folder, "expected.html", "actual.html", "<p>\n<b>Receipt</b>\n</p>\n"));
    EXPECT_FALSE(fs::exists(folder / "actual.html"));
}

TEST(GoldenFiles, EveryCaseSaysWhatItPins) {
    EXPECT_TRUE(golden::aboutProblem(sorvint::Json{{"about", "Markup in names prints as text."}}) ==
                std::nullopt);
    EXPECT_TRUE(golden::aboutProblem(sorvint::Json{{"records", sorvint::Json::object()}}));
    EXPECT_TRUE(golden::aboutProblem(sorvint::Json{{"about", ""}}));
    EXPECT_TRUE(golden::aboutProblem(sorvint::Json{{"about", "one\ntwo"}}));
}

// A document folder no subsystem's tests claim would never be compared.
TEST(GoldenFiles, EveryDocumentIsRunBySomeSubsystem) {
    std::set<std::string> claimed, present;
    for (const auto& [sub, documents] : golden::kDocumentsBySubsystem)
        for (const auto& d : documents)
            EXPECT_TRUE(claimed.insert(d).second) << d << " is claimed twice";
    for (const auto& d : fs::directory_iterator(golden::kCases))
        if (d.is_directory())
            present.insert(d.path().filename().string());
    EXPECT_EQ(claimed, present);
}
