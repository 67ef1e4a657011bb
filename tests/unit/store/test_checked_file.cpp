#include "store/checked_file.h"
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
