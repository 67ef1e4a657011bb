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

// The content type to serve a file under, by its extension.
std::string mimeTypeFor(std::string_view path);

} // namespace sorvint
