// PNG through libpng's simplified reader: every colour type, depth and tRNS comes out as RGBA.
#include <png.h>

#include <cstring>
#include <vector>

#include "graphics/decode_formats.h"

namespace kit::detail {

bool looks_like_png(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<Pixmap> decode_png(std::span<const std::uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified reader keeps its errors in image.message instead of printing them.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (!picture_size_acceptable(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Alpha exists only when the file has an alpha channel or a tRNS chunk.
    const bool has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;

    Pixmap pixmap(static_cast<int>(image.width), static_cast<int>(image.height), has_alpha);
    for (std::size_t i = 0; i < pixmap.pixels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        pixmap.pixels[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return pixmap;
}

}  // namespace kit::detail
