/*
 * Prints each kPrintBlock-byte block of a file with printOf and later rereads the file in pieces
 * against those prints. FilePrints::of prints bytes already in memory, and BlockWindow prints a
 * file while reading it forward. Both cut blocks at the same offsets, so they give equal prints
 * for equal bytes. CheckedFileReader keeps a window of whole blocks and rechecks each block it
 * loads, throwing FileChangedError on the first mismatch, short read or size change.
 */
#include "checked_file.h"

#include "../common/errors.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace sorvint {

namespace {

// Four lanes of eight bytes each step, each mixed by a multiplication, then folded together: fast
// enough to add little to reading the bytes, and any change of a byte changes the print.
std::uint64_t printOf(std::string_view bytes) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                              0x082EFA98EC4E6C89ull};
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // A multiplication only carries a change toward the high bits; the shift folds those bits back
    // down, so the whole lane feels the change.
    auto mix = [&](std::uint64_t& lane, std::uint64_t word) {
        lane = (lane ^ word) * kMul;
        lane ^= lane >> 29;
    };
    while (n >= 32) {
        for (auto& lane : lanes) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            mix(lane, word);
            p += 8;
        }
        n -= 32;
    }
    // The 0 to 31 bytes left are zero-padded and mixed into all four lanes, even when none remain.
    std::uint64_t tail[4] = {0, 0, 0, 0};
    std::memcpy(tail, p, n);
    for (int i = 0; i < 4; ++i)
        mix(lanes[i], tail[i]);
    // Seeding with the length separates tails that differ only by zero bytes: "ab" and "ab\0" fill
    // the lanes alike but start h at 2 and 3.
    std::uint64_t h = bytes.size();
    for (auto lane : lanes)
        mix(h, lane);
    return h;
}

} // namespace

FilePrints FilePrints::of(std::string_view bytes) {
    FilePrints out;
    out.size = bytes.size();
    // 2.5 MiB of bytes gives three prints, the last over 0.5 MiB; empty bytes give none.
    for (std::size_t at = 0; at < bytes.size(); at += kPrintBlock)
        out.blocks.push_back(printOf(bytes.substr(at, kPrintBlock)));
    return out;
}

// prints_ is kept by reference, so the FilePrints passed in must outlive the reader.
CheckedFileReader::CheckedFileReader(const std::string& path, const FilePrints& prints)
    : prints_(prints), in_(path, std::ios::binary) {
    std::error_code ec;
    if (!in_ || std::filesystem::file_size(path, ec) != prints.size || ec)
        throw FileChangedError("The backup file has changed since it was checked");
}

bool CheckedFileReader::unchanged() {
    std::string block;
    try {
        for (std::uint64_t b = 0; b < prints_.blocks.size(); ++b) {
            block.clear();
            readBlock(b, block);
        }
        return true;
    } catch (const FileChangedError&) {
        return false;
    }
}

void CheckedFileReader::readBlock(std::uint64_t b, std::string& out) {
    const std::uint64_t at = b * FilePrints::kPrintBlock;
    if (b >= prints_.blocks.size())
        throw FileChangedError("The backup file has changed since it was checked");
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(FilePrints::kPrintBlock, prints_.size - at));
    // Clears a fail state left by an earlier read, which would otherwise make seekg and read fail.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    const std::size_t old = out.size();
    out.resize(old + size);
    in_.read(out.data() + old, static_cast<std::streamsize>(size));
    if (!in_ || printOf(std::string_view(out).substr(old)) != prints_.blocks[b])
        throw FileChangedError("The backup file has changed since it was checked");
}

std::string_view CheckedFileReader::bytes(std::uint64_t offset, std::uint64_t size) {
    // Compared against size - offset so that offset + size cannot overflow.
    if (offset > prints_.size || size > prints_.size - offset)
        throw FileChangedError("The backup file has changed since it was checked");
    const std::uint64_t B = FilePrints::kPrintBlock;
    const std::uint64_t first = offset / B;
    // One past the last block touched, and at least first + 1. For example, offset 1.5 MiB with
    // size 1 MiB gives first 1 and last 3.
    const std::uint64_t last = std::max(first + 1, size == 0 ? first : (offset + size - 1) / B + 1);
    const std::uint64_t windowEnd = windowFirst_ + (window_.size() + B - 1) / B;
    std::uint64_t next = windowEnd;
    // A piece starting outside the window, including any step back, restarts the window at first.
    // A piece already held reads nothing, since next stays at windowEnd.
    if (window_.empty() || first < windowFirst_ || first >= windowEnd) {
        window_.clear();
        windowFirst_ = first;
        next = first;
    } else if (last > windowEnd) {
        // Going on forward: the blocks before the one wanted go, the ones after are read.
        window_.erase(0, static_cast<std::size_t>((first - windowFirst_) * B));
        windowFirst_ = first;
    }
    for (; next < last; ++next)
        readBlock(next, window_);
    return std::string_view(window_).substr(static_cast<std::size_t>(offset - windowFirst_ * B),
                                            static_cast<std::size_t>(size));
}

BlockWindow::BlockWindow(const std::string& path) : in_(path, std::ios::binary) {
    std::error_code ec;
    prints_.size = std::filesystem::file_size(path, ec);
    if (!in_ || ec)
        throw StoreError("The backup file could not be read");
}

std::string_view BlockWindow::from(std::uint64_t offset) const {
    if (offset < start_ || offset > loadedEnd())
        throw std::logic_error("a window's bytes asked for outside it");
    return std::string_view(window_).substr(static_cast<std::size_t>(offset - start_));
}

// Only this reads the stream, in order and without seeking, so its position is loadedEnd and
// blocks fall where FilePrints::of cuts them.
bool BlockWindow::more() {
    const std::uint64_t at = loadedEnd();
    if (at >= prints_.size)
        return false;
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(FilePrints::kPrintBlock, prints_.size - at));
    const std::size_t old = window_.size();
    window_.resize(old + size);
    in_.read(window_.data() + old, static_cast<std::streamsize>(size));
    if (!in_)
        throw StoreError("The backup file could not be read");
    prints_.blocks.push_back(printOf(std::string_view(window_).substr(old)));
    return true;
}

void BlockWindow::keepFrom(std::uint64_t offset) {
    // Dropped four blocks at a time, so that the bytes kept are moved seldom.
    const std::uint64_t B = FilePrints::kPrintBlock;
    const std::uint64_t keep = offset / B * B;
    // From start_ 0, offset 4.3 MiB drops four blocks and offset 3.9 MiB drops none. A keep past
    // loadedEnd is refused, so start_ never passes the bytes held.
    if (keep >= start_ + 4 * B && keep <= loadedEnd()) {
        window_.erase(0, static_cast<std::size_t>(keep - start_));
        start_ = keep;
    }
}

} // namespace sorvint
