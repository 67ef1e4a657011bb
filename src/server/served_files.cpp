/*
 * Builds, once, the bytes, version and ETag the server sends for each compiled-in web asset. Every
 * asset that is not a page gets an FNV-1a hash of its bytes as its version. Pages are then
 * rewritten so that their src and href links carry "?v=" and the linked asset's version, and the
 * rewritten text is hashed in turn. The table is built on the first servedFile call and kept for
 * the life of the program.
 */
#include "served_files.h"

#include "../api/web_assets.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace sorvint {

namespace {

std::string versionOfBytes(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits plus the terminating zero fit in 20 characters.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool isPage(std::string_view path) {
    return path.ends_with(".html");
}

struct ServedFiles {
    std::unordered_map<const WebAsset*, ServedFile> files;
    std::unordered_map<const WebAsset*, std::string> pageBytes; // pages' rewritten text, owned here
};

ServedFiles makeServedFiles() {
    ServedFiles out;
    auto add = [&](const WebAsset* asset, std::string_view bytes) {
        ServedFile file{bytes, "", versionOfBytes(bytes)};
        file.etag = "\"" + file.version + "\"";
        out.files[asset] = std::move(file);
    };
    const auto paths = webAssetPaths();
    for (std::string_view path : paths)
        if (!isPage(path))
            add(findWebAsset(path), findWebAsset(path)->bytes);
    const auto versionOf = [&](std::string_view path) -> const std::string* {
        const WebAsset* asset = isPage(path) ? nullptr : findWebAsset(path);
        return asset ? &out.files.at(asset).version : nullptr;
    };
    // Pages come after every other asset so that versionOf can find the versions of the files they
    // link to. A link to another page gets no version.
    for (std::string_view path : paths) {
        if (!isPage(path))
            continue;
        const WebAsset* page = findWebAsset(path);
        // The file's bytes view the string held in pageBytes. Nodes of an unordered_map do not
        // move on later inserts, so the view stays valid.
        const std::string& text = out.pageBytes[page] = withVersionedLinks(page->bytes, versionOf);
        add(page, text);
    }
    return out;
}

} // namespace

const ServedFile& servedFile(const WebAsset& asset) {
    static const ServedFiles served = makeServedFiles();
    return served.files.at(&asset);
}

std::string withVersionedLinks(std::string_view html,
                               const std::function<const std::string*(std::string_view path)>& versionOf) {
    std::string out;
    out.reserve(html.size() + 256);
    std::size_t from = 0;
    while (from < html.size()) {
        std::size_t at = std::string_view::npos;
        std::size_t nameLength = 0;
        // The nearer of the two attribute openings wins. A match needs a space before the name and
        // a double quote after it.
        for (std::string_view name : {std::string_view(" src=\""), std::string_view(" href=\"")}) {
            const auto found = html.find(name, from);
            if (found < at) {
                at = found;
                nameLength = name.size();
            }
        }
        const std::size_t valueStart = at == std::string_view::npos ? at : at + nameLength;
        const std::size_t valueEnd =
            valueStart == std::string_view::npos ? valueStart : html.find('"', valueStart);
        if (valueEnd == std::string_view::npos) {
            out.append(html.substr(from));
            break;
        }
        out.append(html.substr(from, valueEnd - from));
        const std::string_view link = html.substr(valueStart, valueEnd - valueStart);
        if (const std::string* version = versionOf(link))
            out.append("?v=").append(*version);
        // Resuming at the closing quote copies it on the next round. For example, `src="app.js"`
        // becomes `src="app.js?v=` followed by the version and the quote.
        from = valueEnd;
    }
    return out;
}

} // namespace sorvint
