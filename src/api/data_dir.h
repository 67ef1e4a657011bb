#pragma once

#include <string>

namespace sorvint {

// SORVINT_DATA_DIR when set, else the per-user application data folder "com.sorvint.school".
std::string defaultDataDir();

} // namespace sorvint
