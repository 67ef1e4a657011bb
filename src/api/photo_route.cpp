#include "photo_route.h"

#include "../store/base64.h"

#include <charconv>

namespace sorvint {

std::optional<std::int64_t> photoIdOfPath(std::string_view path) {
    if (!path.starts_with("photo/"))
        return std::nullopt;
    path.remove_prefix(6);
    if (auto q = path.find('?'); q != std::string_view::npos)
        path = path.substr(0, q);
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), id);
    if (ec != std::errc() || end != path.data() + path.size() || id < 1)
        return std::nullopt;
    return id;
}

std::optional<Image> studentPhotoImage(Engine& engine, std::int64_t studentId) {
    auto photo = engine.locked([&] { return engine.store().studentPhoto(studentId); });
    if (!photo)
        return std::nullopt;
    std::string_view text = *photo;
    if (!text.starts_with("data:image/"))
        return std::nullopt;
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    std::string_view header = text.substr(5, comma - 5);
    if (!header.ends_with(";base64"))
        return std::nullopt;
    std::string mime(header.substr(0, header.find(';')));
    static const char* allowed[] = {"image/jpeg", "image/png", "image/gif", "image/webp"};
    bool ok = false;
    for (const char* a : allowed)
        ok = ok || mime == a;
    if (!ok)
        return std::nullopt;
    auto bytes = base64Decode(text.substr(comma + 1));
    if (!bytes)
        return std::nullopt;
    return Image{mime, std::move(*bytes)};
}

} // namespace sorvint
