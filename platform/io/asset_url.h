// Reading "incbin::" URLs in place: the registered bytes themselves, without a copy.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kit::detail {

// The bytes an "incbin::" URL opens, or nothing for any other URL or an unknown name.
std::optional<std::span<const std::uint8_t>> asset_bytes(std::string_view url);

}  // namespace kit::detail
