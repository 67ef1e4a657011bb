#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// A page file carried inside the executable, served under its path ("index.html", "js/store.js").
struct WebAsset {
    std::string_view path;
    std::string_view bytes;
};

const WebAsset* findWebAsset(std::string_view path);
std::vector<std::string_view> webAssetPaths();

// The program's own page for an address that names no page ("not-found.html"), served in place of
// a path that looks like a page (".html", or no extension at all); null for any other path (a
// script, a style sheet, an image), which gets a bare refusal.
inline const WebAsset* notFoundPageFor(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    const bool pageLike =
        dot == std::string_view::npos || name.substr(dot) == ".html" || name.substr(dot) == ".htm";
    return pageLike ? findWebAsset("not-found.html") : nullptr;
}

// The content type to serve a file under, by its extension.
std::string mimeTypeFor(std::string_view path);

} // namespace sorvint
