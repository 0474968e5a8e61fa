// PNG through libpng's simplified reader: every colour type, depth and tRNS comes out as RGBA.
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/decode_formats.h"

namespace kit::detail {
namespace {

// Text before the image data, which the kit never reads but libpng keeps: a zTXt or iTXt chunk
// may inflate to 8 MB, and a file may hold a thousand of them.
bool is_text_chunk(const std::uint8_t* type) {
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

// The file without the text chunks before its image data; nothing when a chunk there claims more
// bytes than the file has left, as libpng would allocate and clear all it claims (up to 2 GiB)
// before it finds the file's end. From the image data on, the simplified reader reads only pixels.
std::optional<std::vector<std::uint8_t>> without_text_chunks(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t signature = 8, chunk_frame = 12;  // length, type, CRC
    if (bytes.size() < signature) return std::nullopt;
    std::vector<std::uint8_t> kept(bytes.begin(), bytes.begin() + signature);
    std::size_t pos = signature;
    while (bytes.size() - pos >= 8) {
        const std::uint8_t* type = &bytes[pos + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) break;
        const std::uint64_t chunk_size = chunk_frame + std::uint64_t{png_get_uint_32(&bytes[pos])};
        if (chunk_size > bytes.size() - pos) return std::nullopt;
        if (!is_text_chunk(type)) kept.insert(kept.end(), bytes.begin() + pos, bytes.begin() + pos + chunk_size);
        pos += chunk_size;
    }
    kept.insert(kept.end(), bytes.begin() + pos, bytes.end());
    return kept;
}

}  // namespace

bool looks_like_png(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<Pixmap> decode_png(std::span<const std::uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified reader keeps its errors in image.message instead of printing them.
    const auto file = without_text_chunks(bytes);
    if (!file || !png_image_begin_read_from_memory(&image, file->data(), file->size())) return std::nullopt;
    if (!picture_size_acceptable(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Alpha exists only when the file has an alpha channel or a tRNS chunk.
    const bool has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // Left uncleared: a header may claim far more pixels than the file holds, and libpng touches
    // only the rows it decodes before it finds that out.
    const auto rgba = std::make_unique_for_overwrite<std::uint8_t[]>(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr)) return std::nullopt;

    Pixmap pixmap(static_cast<int>(image.width), static_cast<int>(image.height), has_alpha);
    for (std::size_t i = 0; i < pixmap.pixels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        pixmap.pixels[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return pixmap;
}

}  // namespace kit::detail
