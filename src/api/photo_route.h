#pragma once

#include "engine.h"

#include <optional>
#include <string>

namespace sorvint {

struct Image {
    std::string mimeType;
    std::string bytes;
};

// The image behind a student's photo address ("photo/<id>"), or nothing. Answered are image data
// URLs and, for older records, the path of a local JPEG or PNG file (see localImagePath).
std::optional<Image> studentPhotoImage(Engine& engine, std::int64_t studentId);

// Whether a stored photo value may be read as a file: an absolute local path ("C:\..." or "/...")
// ending .jpg, .jpeg or .png. Network paths ("\\host\share", "//host") and anything else are not.
bool isLocalImagePath(std::string_view path);

// The bytes of a local image file named by isLocalImagePath, when they really are a JPEG or PNG.
std::optional<Image> localImageFile(std::string_view path);

// "photo/<id>" (with or without a query) to the id, or nothing.
std::optional<std::int64_t> photoIdOfPath(std::string_view path);

} // namespace sorvint
