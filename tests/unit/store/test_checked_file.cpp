#include "common/errors.h"
#include "common/json_depth.h"
#include "store/checked_file.h"
#include "store/restore.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sorvint;

namespace {

constexpr std::uint64_t B = FilePrints::kPrintBlock;

// Three and a half blocks of bytes that differ from block to block and within each.
std::string sampleBytes() {
    std::string bytes(3 * B + B / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / B) % 26);
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(CheckedFile, ReadsAnyPieceInAnyOrder) {
    TempDir dir;
    const std::string path = dir.file("f.json");
    const std::string bytes = sampleBytes();
    writeFile(path, bytes);
    const FilePrints prints = FilePrints::of(bytes);
    ASSERT_EQ(prints.blocks.size(), 4u);
    CheckedFileReader reader(path, prints);
    EXPECT_TRUE(reader.unchanged());
    // Forward as a restore goes, then back (a repeated member keeps its first place), within a
    // block, across two and three blocks, up to the short last block, and a piece larger than a block.
    const std::pair<std::uint64_t, std::uint64_t> pieces[] = {
        {0, 10},
        {5, 100},
        {B - 3, 6},
        {B + 1, B},
        {2 * B - 1, B + 2},
        {3 * B, B / 2},
        {10, 2 * B},
        {B / 2, 1},
        {3 * B + B / 2 - 1, 1},
        {0, 3 * B + B / 2},
    };
    for (const auto& [offset, size] : pieces)
        EXPECT_EQ(reader.bytes(offset, size), std::string_view(bytes).substr(offset, size))
            << offset << "+" << size;
    EXPECT_THROW(reader.bytes(3 * B, B), FileChangedError); // past the end
}

TEST(CheckedFile, AFileThatChangedIsNeverTakenForTheCheckedOne) {
    TempDir dir;
    const std::string path = dir.file("f.json");
    const std::string bytes = sampleBytes();
    const FilePrints prints = FilePrints::of(bytes);
    std::string oneByte = bytes;
    oneByte[2 * B + 17] ^= 1;
    std::string swapped = bytes; // the same bytes, two of them in another order
    std::swap(swapped[B + 8], swapped[B + 16]);
    const std::string changed[] = {oneByte, swapped, bytes.substr(0, bytes.size() - 1), bytes + " "};
    for (const auto& other : changed) {
        writeFile(path, other);
        if (other.size() != bytes.size()) {
            EXPECT_THROW(CheckedFileReader(path, prints), FileChangedError);
            continue;
        }
        CheckedFileReader reader(path, prints);
        EXPECT_FALSE(reader.unchanged());
        EXPECT_NO_THROW(reader.bytes(0, 100)); // the first block is still as it was
        EXPECT_THROW(reader.bytes(B, 2 * B), FileChangedError);
    }
    EXPECT_THROW(CheckedFileReader(dir.file("gone.json"), prints), FileChangedError);
}

// The check of a file a block at a time accepts exactly what the check of its whole text accepts,
// and finds the same members, counts and record places; what it leaves to the whole text (anything
// but a backup) is what the whole text refuses or an unusual layout.
TEST(CheckedFile, TheFileCheckFindsWhatTheWholeTextCheckFinds) {
    TempDir dir;
    const std::string path = dir.file("f.json");
    const std::string head =
        R"({"version":3,"app":"Sorvint School Management","exportedAt":"2025-04-05T10:30:00.000Z","school":"X","stores":)";
    // Many records of varied sizes over several blocks, so that records, texts and numbers
    // straddle the block boundaries.
    std::string big = head + "{\n  \"marks\": [";
    for (int i = 0; i < 4000; ++i)
        big += std::string(i ? "," : "") + "\n    {\"id\": " + std::to_string(i + 1) + ", \"note\": \"" +
               std::string(static_cast<std::size_t>(300 + i % 977), 'n') +
               "\", \"fa1\": " + std::to_string(1000000 + i * 7) + "." + std::to_string(i % 10) + "}";
    big += "\n  ],\n  \"fees\": 12345678\n}\n}\n";
    ASSERT_GT(big.size(), 3 * B);
    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::size_t deepest = kMaxJsonDepth - 3; // a record stands inside three containers
    struct Case {
        std::string text;
        bool plain; // checked a block at a time
    };
    const Case cases[] = {
        {head + R"({"school":[{"id":1,"name":"S"}],"students":[],"marks":"none"}})", true},
        {"\xEF\xBB\xBF " + head + R"({"classes":[{"id":1}]}} )", true},
        {head + R"({"classes":[{"id":1}],"marks":[{"id":2}],"classes":[{"id":3},{"id":4}]}})", true},
        {R"({"stores":{"a":[1]},"version":"2","stores":{"b":[{"id":1}]}})", true},
        {R"({"version":3,"stores":{"x":{"deep":[1,2]},"y":-0.5e3,"z":null}})", true},
        {big, true},
        {head + R"({"school":[{"id":1,"motto":")" + std::string(3 * B + 100, 'm') + R"("}],"marks":[1]}})",
         true},
        {head + "{\"marks\":[" + nested(deepest) + "]}}", true},
        {head + "{\"marks\":[" + nested(deepest + 1) + "]}}", false},
        {R"({"version":0,"stores":{}})", false},
        {R"({"version":3})", false},
        {R"({"version":3,"stores":[{"id":1}]})", false},
        {R"({"version":3,"stores":{}} x)", false},
        {big.substr(0, big.size() - 5), false},
        {big.substr(0, 2 * B + 7), false},
        {head + "{\"marks\":[{\"name\":\"\xFF\"}]}}", false},
        {"", false},
        {"{}", false},
        {"[]", false},
    };
    for (const auto& [text, plain] : cases) {
        writeFile(path, text);
        std::optional<CheckedFile> file = checkPlainBackupFile(path);
        EXPECT_EQ(file.has_value(), plain) << text.substr(0, 120);
        if (!file)
            continue;
        const CheckedBackup whole = checkBackup(text);
        EXPECT_EQ(file->backup.info.exportedAt, whole.info.exportedAt);
        EXPECT_EQ(file->backup.info.school, whole.info.school);
        EXPECT_EQ(file->backup.info.records, whole.info.records);
        ASSERT_EQ(file->backup.info.members.size(), whole.info.members.size()) << text.substr(0, 120);
        for (std::size_t i = 0; i < whole.info.members.size(); ++i) {
            EXPECT_EQ(file->backup.info.members[i].name, whole.info.members[i].name);
            EXPECT_EQ(file->backup.info.members[i].isList, whole.info.members[i].isList);
            EXPECT_EQ(file->backup.info.members[i].records, whole.info.members[i].records);
            ASSERT_EQ(file->backup.records[i].size(), whole.records[i].size());
            for (std::size_t j = 0; j < whole.records[i].size(); ++j) {
                EXPECT_EQ(file->backup.records[i][j].offset, whole.records[i][j].offset);
                EXPECT_EQ(file->backup.records[i][j].size, whole.records[i][j].size);
            }
        }
        EXPECT_EQ(file->prints.blocks, FilePrints::of(text).blocks);
    }
    // What is left to the whole text is refused by it.
    for (const auto& [text, plain] : cases) {
        if (!plain) {
            EXPECT_THROW(checkBackup(text), RefusedError) << text.substr(0, 120);
        }
    }
}
