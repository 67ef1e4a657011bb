#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// A student's photo address: "photo/<id>", which lists carry with a version ("photo/<id>?v=<tag>")
// so a changed photo is fetched again. The host and the server answer it from the store.

// "photo/<id>?v=<tag>".
std::string photoAddress(std::int64_t studentId, std::string_view tag);

// The student id of a photo address (with or without its query), or nothing.
std::optional<std::int64_t> photoAddressId(std::string_view address);

// The address is this student's own photo address (with or without its query).
bool isOwnPhotoAddress(std::string_view address, std::int64_t studentId);

} // namespace sorvint
