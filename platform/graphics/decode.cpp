// Picture decoding: the format is told by its signature, never by a file name.
#include "graphics/decode.h"

#include "graphics/decode_formats.h"

namespace kit::detail {

std::optional<Pixmap> decode_picture(std::span<const std::uint8_t> bytes) {
    if (looks_like_png(bytes)) return decode_png(bytes);
    if (looks_like_jpeg(bytes)) return decode_jpeg(bytes);
    return std::nullopt;
}

}  // namespace kit::detail
