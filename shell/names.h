// Names of sounds, backgrounds, banners and the flash compare after ASCII upper-casing.
#pragma once

#include <string_view>

namespace quorvane {

inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace quorvane
