#include "engine.h"

#include "../common/errors.h"

#include <filesystem>

namespace sorvint {

Engine::Engine(const std::string& dataDir, Clock clock)
    : dataDir_(dataDir),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        throw StoreError("Cannot create the data folder " + dataDir + ": " + ec.message());
    store_ =
        std::make_unique<RecordStore>((std::filesystem::path(dataDir) / "SorvintSchoolDB.sqlite").string());
}

} // namespace sorvint
