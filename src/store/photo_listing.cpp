#include "photo_listing.h"

#include "json_text.h"
#include "record_store.h"

#include <cstdio>
#include <cstring>

namespace sorvint {

std::string photoTag(std::string_view photo) {
    // Eight bytes a step: photos are tens of kilobytes and lists hold thousands of them.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ photo.size();
    size_t i = 0;
    for (; i + 8 <= photo.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, photo.data() + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < photo.size(); ++i)
        h = (h ^ static_cast<unsigned char>(photo[i])) * 0x100000001B3ull;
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
        const std::string address = photoAddress(id, decodeJsonString(value));
        const auto at = static_cast<size_t>(value.data() - json.data());
        out.reserve(json.size() - value.size() + address.size() + 2);
        out.append(json.substr(0, at)).append(1, '"').append(address).append(1, '"');
        out.append(json.substr(at + value.size()));
    });
    return out.empty() ? std::string(json) : out;
}

} // namespace sorvint
