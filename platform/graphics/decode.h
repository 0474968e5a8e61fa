// Picture decoding and resampling.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kit/graphics.h"

namespace kit::detail {

// PNG or JPEG, told apart by their signatures. Nothing for anything else, and for corrupt or
// truncated data. Pictures without alpha come back opaque with has_alpha false.
std::optional<Pixmap> decode_picture(std::span<const std::uint8_t> bytes);

// Bilinear resampling to width x height (at least 1 x 1); keeps has_alpha.
Pixmap resize_bilinear(const Pixmap& source, int width, int height);

}  // namespace kit::detail
