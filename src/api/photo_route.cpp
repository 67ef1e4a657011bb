/*
 * Turns a student's stored photo value into image bytes and a MIME type. Data URLs with a base64
 * payload and an allowed image type are decoded. Any other value is treated as an absolute local
 * path: isLocalImagePath checks it, the file is read up to a size limit, and it is accepted only
 * when its leading bytes show JPEG or PNG. Every failure gives an empty optional rather than an
 * error.
 */
#include "photo_route.h"

#include "../common/base64.h"
#include "../common/photo_address.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

namespace sorvint {

namespace {

// Files over 10 MiB are refused before anything is read into memory.
constexpr std::uintmax_t kMaxPhotoFile = 10 * 1024 * 1024;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is lowered, so tail must already be lower case: "a.PNG" matches ".png".
bool endsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == lower(b); });
}

// Windows opens these names as devices whatever folder or extension they carry.
bool isDeviceName(std::string_view component) {
    // Only the part before the first dot counts, and trailing spaces are dropped. So "Nul .txt"
    // and "com1.png" are both caught.
    std::string stem;
    for (char c : component.substr(0, component.find('.')))
        stem += lower(c);
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const std::string_view devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (auto d : devices)
        if (stem == d)
            return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' &&
           stem[3] <= '9';
}

} // namespace

bool isLocalImagePath(std::string_view path) {
    // A drive path needs a letter, a colon and a separator, as in "C:\pics\a.jpg". root holds for
    // "/home/a.png" but not for "//host/a.png".
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && isSeparator(path[2]);
    // A single leading separator is the root of this machine; two of them name another machine.
    const bool root = path.size() >= 2 && path[0] == '/' && !isSeparator(path[1]);
    if (!drive && !root)
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // A colon is allowed only as the drive's, so "C:\a:b.jpg" is refused.
        if (c < 0x20 || c == 0x7F || c == '?' || c == '*' || c == '"' || c == '<' || c == '>' || c == '|' ||
            (c == ':' && !(drive && i == 1)))
            return false;
    }
    // After a trailing separator, start equals the length and an empty component is checked. end +
    // 1 then passes the length and ends the loop.
    std::size_t start = drive ? 3 : 1;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (isDeviceName(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg") || endsWithNoCase(path, ".png");
}

std::optional<Image> localImageFile(std::string_view path) {
    if (!isLocalImagePath(path))
        return std::nullopt;
    // Built from a u8string so the path's bytes are taken as UTF-8 on every platform.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    // A size that cannot be read stops here too, since file_size sets ec on failure.
    if (ec || size > kMaxPhotoFile)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    // The bytes decide the kind, not the name.
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return Image{"image/jpeg", std::move(bytes)};
    if (bytes.starts_with("\x89PNG\r\n\x1A\n"))
        return Image{"image/png", std::move(bytes)};
    return std::nullopt;
}

std::optional<std::int64_t> photoIdOfPath(std::string_view path) {
    return photoAddressId(path);
}

std::optional<Image> studentPhotoImage(Engine& engine, std::int64_t studentId) {
    auto photo = engine.reading([&] { return engine.store().studentPhoto(studentId); });
    if (!photo)
        return std::nullopt;
    std::string_view text = *photo;
    // Values without the data: prefix are read as local file paths.
    if (!text.starts_with("data:"))
        return localImageFile(text);
    if (!text.starts_with("data:image/"))
        return std::nullopt;
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    // For "data:image/png;base64,AAAA", header is "image/png;base64" and mime becomes "image/png".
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
    // A payload that base64Decode rejects gives nothing rather than a broken image.
    auto bytes = base64Decode(text.substr(comma + 1));
    if (!bytes)
        return std::nullopt;
    return Image{mime, std::move(*bytes)};
}

} // namespace sorvint
