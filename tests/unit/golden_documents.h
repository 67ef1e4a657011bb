#pragma once

// Printed documents against their golden files. Each case is a folder
// tests/cases/documents/<document>/<case>/, named after the one behaviour it pins, holding
//   input.json     {"about": "<that behaviour, in one line>", "records": {"<store>": [records...]},
//                   "command": "<name>", "args": [...]}
//   expected.html  the document's HTML exactly as the command returns it
//   expected.json  the rest of the answer (its download name)
// The case's records go into a fresh store, the command runs through the door, and the answer must
// match byte for byte. A case that does not match leaves actual.html (and actual.json) beside its
// expected files and names the first line that differs. After an intended change,
// SORVINT_UPDATE_GOLDEN=1 rewrites the expected files instead; review them before committing.
#include "api/dispatcher.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace golden {

namespace fs = std::filesystem;
using sorvint::Json;

inline const fs::path kCases = fs::path(SORVINT_SOURCE_DIR) / "tests" / "cases" / "documents";

// Which subsystem's tests run the cases of each document (its folder under kCases).
inline const std::vector<std::pair<std::string, std::vector<std::string>>> kDocumentsBySubsystem = {
    {"exams", {"marksheets"}},
    {"fees", {"fee_receipt", "transport_receipt"}},
    {"students", {"admission_form", "id_cards", "permission_letters"}},
};

// The case folders of a subsystem's documents, in name order.
inline std::vector<fs::path> caseFolders(const std::string& subsystem) {
    std::vector<fs::path> out;
    for (const auto& [sub, documents] : kDocumentsBySubsystem)
        if (sub == subsystem)
            for (const auto& document : documents)
                for (const auto& c : fs::directory_iterator(kCases / document))
                    if (c.is_directory())
                        out.push_back(c.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline bool updating() {
    const char* v = std::getenv("SORVINT_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

// Where two texts part: "line 12\n  expected: <that line>\n  actual:   <that line>", or nothing
// when they are the same. A text that ends first shows "(end of text)".
inline std::optional<std::string> firstDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return std::nullopt;
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (std::size_t line = 1;; ++line) {
        const bool eOk = static_cast<bool>(std::getline(e, el));
        const bool aOk = static_cast<bool>(std::getline(a, al));
        if (!eOk && !aOk) // the same lines; only a final line break differs
            return "line " + std::to_string(line - 1) + ": the texts differ in their last line break";
        if (eOk != aOk || el != al)
            return "line " + std::to_string(line) + "\n  expected: " + (eOk ? el : "(end of text)") +
                   "\n  actual:   " + (aOk ? al : "(end of text)");
    }
}

// Compares one part of an answer with its golden file. On a difference the answer's part is left
// beside it as `actualName` and the answer says where they part; on a match an old actual file goes.
inline std::optional<std::string> compareWithGolden(const fs::path& folder, const std::string& expectedName,
                                                    const std::string& actualName,
                                                    const std::string& actual) {
    const std::string expected = readFile(folder / expectedName);
    auto difference = firstDifference(expected, actual);
    std::error_code ec;
    if (!difference) {
        fs::remove(folder / actualName, ec);
        return std::nullopt;
    }
    writeFile(folder / actualName, actual);
    return (folder / expectedName).string() + " differs from " + actualName + " beside it, first at " +
           *difference;
}

// The answer a case's command gives on a fresh store holding the case's records, on the day every
// golden file was made.
inline Json runCase(const Json& input) {
    using namespace std::chrono;
    TempDir dir;
    sorvint::Engine engine{dir.str(), [] { return sys_days{2026y / January / 10} + 4h; }};
    sorvint::Dispatcher door{engine};
    sorvint::registerAllCommands(door);
    for (const auto& [store, records] : input["records"].items())
        for (const auto& record : records)
            door.invoke("dbAdd", Json::array({store, record}));
    return door.invoke(input["command"].get<std::string>(), input["args"]);
}

// The one-line description every case carries of the behaviour it pins, or why it is missing.
inline std::optional<std::string> aboutProblem(const Json& input) {
    const Json about = input.value("about", Json());
    if (!about.is_string() || about.get<std::string>().empty())
        return "has no \"about\": say in one line which behaviour the case pins";
    if (about.get<std::string>().find('\n') != std::string::npos)
        return "has an \"about\" of more than one line";
    return std::nullopt;
}

class Documents : public ::testing::TestWithParam<fs::path> {};

inline void checkCase(const fs::path& folder) {
    const Json input = Json::parse(readFile(folder / "input.json"));
    if (auto problem = aboutProblem(input))
        ADD_FAILURE() << folder << " " << *problem;
    Json answer = runCase(input);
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
    const std::string about = input.value("about", "");
    if (auto d = compareWithGolden(folder, "expected.html", "actual.html", html))
        ADD_FAILURE() << *d << "\n  (the case pins: " << about << ")";
    if (auto d = compareWithGolden(folder, "expected.json", "actual.json", rest))
        ADD_FAILURE() << *d << "\n  (the case pins: " << about << ")";
}

// "fee_receipt_payment_spread_over_two_instalments": the document and the case.
inline std::string caseName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.filename().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

} // namespace golden
