/*
 * Builds and reads student photo addresses. photoAddress writes the prefix, the id and a version
 * query. photoAddressId removes the prefix and any query, then reads a positive decimal id.
 * isOwnPhotoAddress compares that id with a student's id.
 */
#include "photo_address.h"

#include <charconv>

namespace sorvint {

namespace {
constexpr std::string_view kPrefix = "photo/";
}

std::string photoAddress(std::int64_t studentId, std::string_view tag) {
    return std::string(kPrefix) + std::to_string(studentId) + "?v=" + std::string(tag);
}

std::optional<std::int64_t> photoAddressId(std::string_view address) {
    if (!address.starts_with(kPrefix))
        return std::nullopt;
    address.remove_prefix(kPrefix.size());
    // Whatever the query holds is dropped unread.
    if (auto q = address.find('?'); q != std::string_view::npos)
        address = address.substr(0, q);
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(address.data(), address.data() + address.size(), id);
    // from_chars refuses a sign or blanks, and the whole remainder must be digits, so "photo/" and
    // "photo/7x" give nothing. Leading zeros are read as part of the number: "photo/007" gives 7.
    if (address.empty() || ec != std::errc() || end != address.data() + address.size() || id < 1)
        return std::nullopt;
    return id;
}

bool isOwnPhotoAddress(std::string_view address, std::int64_t studentId) {
    // A student id of 0 or below never matches, whatever the address.
    return studentId > 0 && photoAddressId(address) == studentId;
}

} // namespace sorvint
