// JPEG through libjpeg. Its errors jump back here instead of ending the program, and its
// messages are kept quiet: damaged files are refused, not reported on the console.
#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>

#include <jpeglib.h>

#include "graphics/decode_formats.h"

namespace kit::detail {
namespace {

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is also a pointer to this
    std::jmp_buf escape;
};

[[noreturn]] void jump_out(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void stay_quiet(j_common_ptr) {}

// libjpeg pads a truncated or damaged stream with grey and only warns. Such a picture is refused,
// so the first warning ends the decoding: a small damaged file claiming a huge picture costs no
// more than its header.
void refuse_on_warning(j_common_ptr info, int level) {
    if (level < 0) jump_out(info);
}

// Only objects with trivial destructors live in this frame: a longjmp out of libjpeg skips
// no destructor. The pixels go to a Pixmap owned by the caller.
bool read_jpeg(std::span<const std::uint8_t> bytes, Pixmap& out) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_out;
    errors.manager.output_message = stay_quiet;
    errors.manager.emit_message = refuse_on_warning;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!picture_size_acceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * 3, 1);
    // The first row is decoded before the picture's memory is taken, so a stream damaged from the
    // start (a few bytes claiming a huge picture) is refused at the cost of its header.
    jpeg_read_scanlines(&info, row, 1);
    out = Pixmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height), false);
    for (int y = 0;; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const JSAMPLE* p = row[0] + x * 3;
            out.at(x, y) = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
        if (info.output_scanline >= info.output_height) break;
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<Pixmap> decode_jpeg(std::span<const std::uint8_t> bytes) {
    Pixmap pixmap;
    if (!read_jpeg(bytes, pixmap)) return std::nullopt;
    return pixmap;
}

}  // namespace kit::detail
