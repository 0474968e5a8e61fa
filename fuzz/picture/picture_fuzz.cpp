// Picture decoding through the kit's loader, on any file: a picture that decodes is whole and
// within the kit's size limit, and the bilinear resize the game applies to it works on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_asset.h"
#include "fuzz_check.h"
#include "graphics/decode_formats.h"
#include "kit/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kit::PixmapRef picture = kit::load_pixmap(fuzz::as_asset(data, size));
    if (!picture) return 0;

    FUZZ_CHECK(kit::detail::picture_size_acceptable(picture->width, picture->height));
    FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width) * picture->height);
    if (!picture->has_alpha) {
        for (std::uint32_t pixel : picture->pixels) FUZZ_CHECK(pixel >> 24 == 0xFF);
    }
    // Down to a few pixels and up by a few: both directions of the resize, kept cheap.
    for (const auto& [width, height] : {std::pair{std::max(1, picture->width / 3), std::max(1, picture->height / 2)},
                                       std::pair{std::min(picture->width + 3, 64), std::min(picture->height + 2, 64)}}) {
        const kit::PixmapRef resized = kit::resize_pixmap(*picture, width, height);
        FUZZ_CHECK(resized && resized->width == width && resized->height == height);
        FUZZ_CHECK(resized->pixels.size() == static_cast<std::size_t>(width) * height);
    }
    return 0;
}
