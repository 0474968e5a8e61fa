// Paths in the kit's API are UTF-8 strings whatever the platform's native encoding.
#pragma once

#include <filesystem>
#include <string>

namespace kit::detail {

inline std::filesystem::path path_from_utf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string utf8 = path.generic_u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace kit::detail
