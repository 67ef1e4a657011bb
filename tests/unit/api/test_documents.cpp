// Every printed document against its golden files. Each case is a folder
// tests/cases/documents/<document>/<case>/ holding
//   input.json     {"records": {"<store>": [records...]}, "command": "<name>", "args": [...]}
//   expected.html  the document's HTML exactly as the command returns it
//   expected.json  the rest of the answer (its download name)
// The case's records go into a fresh store, the command runs through the door, and the answer must
// match byte for byte. After an intended change, SORVINT_UPDATE_GOLDEN=1 rewrites the expected
// files instead; review them before committing.
#include "api/dispatcher.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sorvint;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

const fs::path kCases = fs::path(SORVINT_SOURCE_DIR) / "tests" / "cases" / "documents";

std::vector<fs::path> caseFolders() {
    std::vector<fs::path> out;
    for (const auto& document : fs::directory_iterator(kCases))
        if (document.is_directory())
            for (const auto& c : fs::directory_iterator(document.path()))
                if (c.is_directory())
                    out.push_back(c.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

bool updating() {
    const char* v = std::getenv("SORVINT_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

class Documents : public ::testing::TestWithParam<fs::path> {};

TEST_P(Documents, MatchGoldenFiles) {
    const fs::path folder = GetParam();
    const Json input = Json::parse(readFile(folder / "input.json"));
    TempDir dir;
    Engine engine{dir.str(), [] { return sys_days{2026y / January / 10} + 4h; }};
    Dispatcher door{engine};
    registerAllCommands(door);
    for (const auto& [store, records] : input["records"].items())
        for (const auto& record : records)
            door.invoke("dbAdd", Json::array({store, record}));
    Json answer = door.invoke(input["command"].get<std::string>(), input["args"]);

    ASSERT_TRUE(answer.is_object() && answer["html"].is_string()) << answer.dump().substr(0, 200);
    const std::string html = answer["html"].get<std::string>();
    answer.erase("html");
    const std::string rest = answer.dump(2) + "\n";
    if (updating()) {
        writeFile(folder / "expected.html", html);
        writeFile(folder / "expected.json", rest);
        GTEST_SKIP() << "rewrote the expected files of " << folder;
    }
    ASSERT_TRUE(fs::exists(folder / "expected.html"))
        << folder << " has no expected.html; run with SORVINT_UPDATE_GOLDEN=1 and review it";
    EXPECT_EQ(html, readFile(folder / "expected.html")) << "in " << folder;
    EXPECT_EQ(rest, readFile(folder / "expected.json")) << "in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Golden, Documents, ::testing::ValuesIn(caseFolders()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.parent_path().filename().string() + "_" +
                                                info.param.filename().string();
                             std::replace_if(
                                 name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

} // namespace
