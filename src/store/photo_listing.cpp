#include "photo_listing.h"

#include "json_text.h"
#include "record_store.h"

#include <cstdio>
#include <cstring>

namespace sorvint {

std::string photoTag(std::string_view photo) {
    // Four independent lanes of eight bytes: photos are tens of kilobytes and lists hold thousands
    // of them, so the hash runs at the speed of reading rather than of one multiply chain.
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ photo.size(), 0xC2B2AE3D27D4EB4Full,
                             0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    size_t i = 0;
    for (; i + 32 <= photo.size(); i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, photo.data() + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kPrime; // a bijection, so a changed word is never lost
        }
    }
    std::uint64_t h = lane[0];
    for (int k = 1; k < 4; ++k)
        h = (h ^ lane[k]) * kPrime;
    for (; i < photo.size(); ++i)
        h = (h ^ static_cast<unsigned char>(photo[i])) * kPrime;
    h ^= h >> 32;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(h));
    return tag;
}

std::string listedStudentText(std::int64_t id, std::string_view json) {
    // Stored records are always valid JSON (the store writes them), so the shared walker applies.
    std::string out;
    forEachJsonMember(json, [&](const std::string& key, std::string_view value) {
        if (!out.empty() || key != "photo" || value.empty() || value.front() != '"')
            return;
        // A photo without escapes is its own text; only an escaped one needs decoding first.
        const std::string_view inner = value.substr(1, value.size() - 2);
        const std::string address = inner.find('\\') == std::string_view::npos
                                        ? listedPhotoAddress(id, inner)
                                        : listedPhotoAddress(id, decodeJsonString(value));
        const auto at = static_cast<size_t>(value.data() - json.data());
        out.reserve(json.size() - value.size() + address.size() + 2);
        out.append(json.substr(0, at)).append(1, '"').append(address).append(1, '"');
        out.append(json.substr(at + value.size()));
    });
    return out.empty() ? std::string(json) : out;
}

} // namespace sorvint
