#include "api/photo_route.h"
#include "common/base64.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace sorvint;

namespace {

const std::string kJpegBytes = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg body";
const std::string kPngBytes = std::string("\x89PNG\r\n\x1A\n", 8) + "png body";

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(PhotoRoute, WhichStoredPathsMayBeReadAsFiles) {
    struct Case {
        const char* path;
        bool local;
    };
    const Case cases[] = {
        {"C:\\Photos\\ram.jpg", true},
        {"d:/photos/ram.JPEG", true},
        {"/home/office/photos/ram.png", true},
        {"\\\\server\\share\\ram.jpg", false},
        {"//server/share/ram.jpg", false},
        {"/\\server\\share\\ram.jpg", false},
        {"\\/server/share/ram.jpg", false},
        {"\\\\?\\C:\\ram.jpg", false},
        {"\\\\.\\C:\\ram.jpg", false},
        {"\\??\\UNC\\server\\ram.jpg", false},
        {"photos/ram.jpg", false},
        {"C:ram.jpg", false},
        {"file:///C:/ram.jpg", false},
        {"http://example.com/ram.jpg", false},
        {"C:\\Photos\\ram.gif", false},
        {"C:\\Photos\\ram.jpg.exe", false},
        {"C:\\Photos\\ram.jpg:stream", false},
        {"C:\\Photos\\con.jpg", false},
        {"C:\\COM1\\ram.jpg", false},
        {"/etc/passwd", false},
        {"", false},
        {"/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLocalImagePath(c.path), c.local) << c.path;
}

TEST(PhotoRoute, StoredPhotosAreAnsweredOnlyWhenTheyAreImages) {
    TempDir dir;
    Engine engine(dir.str());
    auto add = [&](const std::string& photo) { return engine.store().add("students", {{"photo", photo}}); };
    writeFile(dir.file("ram.jpg"), kJpegBytes);
    writeFile(dir.file("sita.PNG"), kPngBytes);
    writeFile(dir.file("png-named.jpg"), kPngBytes);
    writeFile(dir.file("secret.jpg"), "not an image at all");
    std::filesystem::create_directory(dir.file("folder.jpg"));

    struct Case {
        std::int64_t id;
        const char* mime; // nullptr: no answer
        std::string bytes;
    };
    const Case cases[] = {
        {add("data:image/jpeg;base64," + base64Encode(kJpegBytes)), "image/jpeg", kJpegBytes},
        {add(dir.file("ram.jpg")), "image/jpeg", kJpegBytes},
        {add(dir.file("sita.PNG")), "image/png", kPngBytes},
        {add(dir.file("png-named.jpg")), "image/png", kPngBytes},
        {add(dir.file("secret.jpg")), nullptr, ""},
        {add(dir.file("folder.jpg")), nullptr, ""},
        {add(dir.file("missing.jpg")), nullptr, ""},
        {add("//localhost" + dir.file("ram.jpg")), nullptr, ""},
        {add("data:text/html;base64,PGI+"), nullptr, ""},
        {add(""), nullptr, ""},
        {engine.store().add("students", {{"name", "no photo"}}), nullptr, ""},
        {999, nullptr, ""},
    };
    for (const auto& c : cases) {
        auto image = studentPhotoImage(engine, c.id);
        ASSERT_EQ(image.has_value(), c.mime != nullptr) << "student " << c.id;
        if (image) {
            EXPECT_EQ(image->mimeType, c.mime);
            EXPECT_EQ(image->bytes, c.bytes);
        }
    }
}
