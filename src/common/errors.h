#pragma once

#include <stdexcept>
#include <string>

namespace sorvint {

// A request the rules refuse (bad arguments, an unknown store, a duplicate key, a validation
// failure). The message is shown to the user as it stands.
struct RefusedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The record store itself failed (disk full, a corrupt file, a locked database).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace sorvint
