/*
 * Picks the data folder from the environment, trying SORVINT_DATA_DIR first. On Windows it then
 * tries APPDATA; elsewhere it tries XDG_DATA_HOME and then HOME. The last fallback is the current
 * directory. An empty variable counts as unset.
 */
#include "data_dir.h"

#include <cstdlib>
#include <filesystem>

namespace sorvint {

std::string defaultDataDir() {
    if (const char* dir = std::getenv("SORVINT_DATA_DIR"); dir && *dir)
        return dir;
    namespace fs = std::filesystem;
#ifdef _WIN32
    if (const char* app = std::getenv("APPDATA"); app && *app)
        return (fs::path(app) / "com.sorvint.school").string();
#else
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "com.sorvint.school").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "com.sorvint.school").string();
#endif
    return (fs::current_path() / "com.sorvint.school").string();
}

} // namespace sorvint
