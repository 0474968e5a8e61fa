// Paths in the kit's API are UTF-8 strings whatever the platform's native encoding.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kit/utf8.h"

namespace kit::detail {

inline std::filesystem::path path_from_utf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// UTF-16 as UTF-8; a surrogate without its partner (Windows file names may hold one) becomes
// U+FFFD instead of failing the whole conversion.
inline std::string utf8_from_utf16(std::u16string_view units) {
    const auto high = [](char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto low = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string utf8;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code_point = units[i];
        if (high(code_point) && i + 1 < units.size() && low(units[i + 1])) {
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (high(code_point) || low(code_point)) {
            code_point = 0xFFFD;
        }
        append_utf8(utf8, code_point);
    }
    return utf8;
}

// The library's own conversion of native UTF-16 throws on such names, so it is not used for them.
inline std::string utf8_from_path(const std::filesystem::path& path) {
    if constexpr (sizeof(std::filesystem::path::value_type) == sizeof(char16_t)) {
        const std::wstring wide = path.generic_wstring();
        return utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
    } else {
        const std::u8string utf8 = path.generic_u8string();
        return std::string(utf8.begin(), utf8.end());
    }
}

}  // namespace kit::detail
