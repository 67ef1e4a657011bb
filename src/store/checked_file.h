#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// A file's bytes as they were when they were checked: a print of each block of kPrintBlock bytes,
// so that a later reader can take them a piece at a time and know they are still those bytes.
// The prints catch a file rewritten, cut short or grown since; they are no defence against anyone
// who sets out to forge them (the files are the program's own work files).
struct FilePrints {
    static constexpr std::size_t kPrintBlock = std::size_t(1) << 20;
    std::uint64_t size = 0;
    std::vector<std::uint64_t> blocks;

    static FilePrints of(std::string_view bytes);
};

// The file no longer holds the bytes that were checked.
struct FileChangedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads pieces of a file whose prints were taken, keeping in memory only the blocks around the
// piece asked for (a record never lies wholly in memory twice), each block checked against its
// print as it is read.
class CheckedFileReader {
  public:
    // Throws FileChangedError when the file cannot be opened or its size differs.
    CheckedFileReader(const std::string& path, const FilePrints& prints);

    // Reads every block once and compares its print: whether the whole file is still as checked.
    bool unchanged();

    // The bytes [offset, offset + size); valid until the next call. Throws FileChangedError.
    std::string_view bytes(std::uint64_t offset, std::uint64_t size);

  private:
    // Appends block b to out, checked against its print.
    void readBlock(std::uint64_t b, std::string& out);

    const FilePrints& prints_;
    std::ifstream in_;
    std::string window_;            // whole blocks from windowFirst_ on (the file's last may be short)
    std::uint64_t windowFirst_ = 0; // a block number
};

// Reads a file forward a block at a time, keeping in memory only the blocks from a chosen one on,
// and takes each block's print as it goes: a file is checked without being held whole.
class BlockWindow {
  public:
    // Throws StoreError when the file cannot be read.
    explicit BlockWindow(const std::string& path);

    std::uint64_t loadedEnd() const { return start_ + window_.size(); }
    bool atEnd() const { return loadedEnd() == prints_.size; }
    // The bytes read so far from offset on; offset lies in the kept blocks. Valid until more().
    std::string_view from(std::uint64_t offset) const;
    // Reads the next block; false at the end of the file.
    bool more();
    // The blocks wholly before offset's block may go.
    void keepFrom(std::uint64_t offset);
    // The prints of the blocks read, once all have been.
    const FilePrints& prints() const { return prints_; }

  private:
    std::ifstream in_;
    FilePrints prints_;       // size: the file's
    std::uint64_t start_ = 0; // where the window starts in the file (a block's start)
    std::string window_;
};

} // namespace sorvint
