/*
 * Maps a path's extension to a Content-Type string by an exact, case-sensitive suffix match
 * against a fixed table.
 */
#include "web_assets.h"

namespace sorvint {

std::string mimeTypeFor(std::string_view path) {
    struct Entry {
        std::string_view ext, mime;
    };
    static constexpr Entry table[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The first matching entry wins. "a.JPG" matches nothing, and an unknown or missing extension
    // falls through to application/octet-stream.
    for (const auto& e : table)
        if (path.size() >= e.ext.size() && path.substr(path.size() - e.ext.size()) == e.ext)
            return std::string(e.mime);
    return "application/octet-stream";
}

} // namespace sorvint
