#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sorvint {

struct WebAsset;

// A compiled-in file as the loopback server sends it. A page names its own scripts and styles with
// the version of their bytes ("js/door.js?v=…"), so the browser may keep them until the program
// changes them: a page opened again asks for nothing but itself and its commands.
struct ServedFile {
    std::string_view bytes;
    std::string etag;    // quoted, for revalidation
    std::string version; // the same tag bare, for the ?v= of a page's links
};

// Each compiled-in file as served (pages with their links versioned), made once.
const ServedFile& servedFile(const WebAsset& asset);

// The page with every src="…" and href="…" that `versionOf` knows followed by ?v=<its version>.
// Links to other pages, addresses with a scheme or a query, and anything unknown stay as written.
std::string withVersionedLinks(std::string_view html,
                               const std::function<const std::string*(std::string_view path)>& versionOf);

} // namespace sorvint
