#pragma once

#include "engine.h"

#include <optional>
#include <string>

namespace sorvint {

struct Image {
    std::string mimeType;
    std::string bytes;
};

// The image behind a student's photo address ("photo/<id>"), or nothing. Only image data URLs
// are answered.
std::optional<Image> studentPhotoImage(Engine& engine, std::int64_t studentId);

// "photo/<id>" (with or without a query) to the id, or nothing.
std::optional<std::int64_t> photoIdOfPath(std::string_view path);

} // namespace sorvint
