// Pages name their own scripts and styles with the version of their bytes, so a browser keeps them
// until the program changes; everything else in a page stays as written.
#include "server/served_files.h"

#include <gtest/gtest.h>

#include <map>

using namespace sorvint;

TEST(ServedFiles, APageNamesItsOwnFilesWithTheirVersions) {
    const std::map<std::string, std::string, std::less<>> versions = {
        {"js/door.js", "00aa"}, {"shared.css", "11bb"}, {"logo.png", "22cc"}};
    const auto versionOf = [&](std::string_view path) -> const std::string* {
        const auto it = versions.find(path);
        return it == versions.end() ? nullptr : &it->second;
    };
    const std::pair<std::string, std::string> cases[] = {
        {R"(<script src="js/door.js"></script>)", R"(<script src="js/door.js?v=00aa"></script>)"},
        {R"(<link rel="stylesheet" href="shared.css" /><img class="x" src="logo.png">)",
         R"(<link rel="stylesheet" href="shared.css?v=11bb" /><img class="x" src="logo.png?v=22cc">)"},
        // Other pages, unknown files, addresses with a query or a scheme, and look-alike attributes.
        {R"(<a href="students.html">S</a><script src="js/gone.js"></script>)",
         R"(<a href="students.html">S</a><script src="js/gone.js"></script>)"},
        {R"(<script src="js/door.js?x=1"></script><img data-src="logo.png">)",
         R"(<script src="js/door.js?x=1"></script><img data-src="logo.png">)"},
        {R"(<p>src="js/door.js" as text</p>)", R"(<p>src="js/door.js" as text</p>)"},
        {R"(<a href="https://x/js/door.js"></a><a href="">)",
         R"(<a href="https://x/js/door.js"></a><a href="">)"},
        // An attribute left open at the end of the text is kept as it is.
        {R"(<script src="js/door.js"></script><img src="logo.png)",
         R"(<script src="js/door.js?v=00aa"></script><img src="logo.png)"},
        {"", ""},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(withVersionedLinks(page, versionOf), expected) << page;
}
