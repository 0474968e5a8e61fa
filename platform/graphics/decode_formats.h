// The picture decoders behind decode_picture, one per file format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kit/graphics.h"

namespace kit::detail {

// Largest picture accepted, checked from the header before any pixel memory is allocated.
inline constexpr int max_picture_side = 16384;
inline constexpr std::uint64_t max_picture_pixels = 64ull * 1024 * 1024;

inline bool picture_size_acceptable(std::uint64_t width, std::uint64_t height) {
    return width >= 1 && height >= 1 && width <= max_picture_side && height <= max_picture_side &&
           width * height <= max_picture_pixels;
}

bool looks_like_png(std::span<const std::uint8_t> bytes);
bool looks_like_jpeg(std::span<const std::uint8_t> bytes);
std::optional<Pixmap> decode_png(std::span<const std::uint8_t> bytes);
std::optional<Pixmap> decode_jpeg(std::span<const std::uint8_t> bytes);

}  // namespace kit::detail
