/*
 * Replays recorded draw calls on a CPU canvas of packed ARGB pixels and writes pixmaps out as PNG.
 * paint() passes each call to the handler for its operation; most handlers turn float positions
 * into whole pixels and end in plot(), which clips and blends a single pixel. Clearing refills the
 * canvas directly, and a grab reads it back into an image through crop(). The canvas carries over
 * from call to call, so order decides the result and a grab sees just what was painted before it.
 */
#include "soft_raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "graphics/image.h"
#include "text/font.h"

namespace orbel_test {
namespace {

namespace hl = kit::headless;

int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
std::uint32_t pack(int a, int r, int g, int b) {
    // Clamping keeps a channel from spilling into its neighbour: an additive blend can hand in 200
    // + 100 = 300, which is stored as 255.
    const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}
int whole(float v) { return static_cast<int>(std::lround(v)); }

// The texel tinted by the drawing colour, its alpha scaled by the drawing alpha.
std::uint32_t tinted(std::uint32_t texel, const hl::DrawState& state) {
    // An opaque texel at drawing alpha 0.5 gives 127.5, which rounds to 128.
    const int a = whole(static_cast<float>(channel(texel, 24)) * state.alpha);
    return pack(a, channel(texel, 16) * state.r / 255, channel(texel, 8) * state.g / 255,
                channel(texel, 0) * state.b / 255);
}

}  // namespace

// paint() adds to whatever the canvas already holds, so a picture free of earlier frames needs a
// new SoftRaster.
SoftRaster::SoftRaster(int width, int height) : canvas_(width, height, false) {
    std::fill(canvas_.pixels.begin(), canvas_.pixels.end(), 0xFF000000u);
}

void SoftRaster::paint(const std::vector<hl::DrawCall>& calls) {
    for (const hl::DrawCall& call : calls) {
        switch (call.op) {
            case hl::DrawOp::clear: clear(call); break;
            case hl::DrawOp::image: image(call); break;
            case hl::DrawOp::rect: rect(call); break;
            case hl::DrawOp::line: line(call); break;
            case hl::DrawOp::text: text(call); break;
            case hl::DrawOp::grab: grab(call); break;
        }
    }
}

// Both corners are clamped before copying, with right and bottom exclusive: on a canvas 800 wide,
// x = 780 and w = 40 give columns 780 to 799, a picture 20 wide. An area wholly outside gives an
// empty pixmap, not a negative size.
kit::Pixmap SoftRaster::crop(int x, int y, int w, int h) const {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, canvas_.width), y1 = std::min(y + h, canvas_.height);
    kit::Pixmap out(std::max(x1 - x0, 0), std::max(y1 - y0, 0), false);
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) out.at(col - x0, row - y0) = canvas_.at(col, row) | 0xFF000000u;
    return out;
}

void SoftRaster::plot(int x, int y, std::uint32_t src, const hl::DrawState& state) {
    if (x < 0 || y < 0 || x >= canvas_.width || y >= canvas_.height) return;
    // A viewport without width or height counts as none set, so just the canvas bounds apply.
    if (state.viewport_w > 0 && state.viewport_h > 0 &&
        (x < state.viewport_x || y < state.viewport_y || x >= state.viewport_x + state.viewport_w ||
         y >= state.viewport_y + state.viewport_h))
        return;
    std::uint32_t& dst = canvas_.at(x, y);
    const int sa = channel(src, 24);
    const auto mix = [&](int shift) {
        const int s = channel(src, shift), d = channel(dst, shift);
        switch (state.blend) {
            case kit::blend_solid: return s;
            case kit::blend_additive: return d + s * sa / 255;
            case kit::blend_multiply: return d * s / 255;
            // Adding 127 rounds to the nearest value: s = 101 at alpha 128 over black is 12928 /
            // 255, which would be cut to 50 but becomes 51.
            case kit::blend_alpha: return (s * sa + d * (255 - sa) + 127) / 255;
            default: return s;  // masked: drawn opaque where it is drawn at all
        }
    };
    // The mask is a threshold on alpha already scaled by the drawing alpha: an opaque texel drawn
    // at 0.5 arrives as 128 and shows in full, at 0.49 it arrives as 125 and vanishes.
    if (state.blend == kit::blend_masked && sa < 128) return;
    dst = pack(255, mix(16), mix(8), mix(0));
}

// The recording does not keep the clear colour: the canvas is cleared to black.
void SoftRaster::clear(const hl::DrawCall&) { std::fill(canvas_.pixels.begin(), canvas_.pixels.end(), 0xFF000000u); }

void SoftRaster::image(const hl::DrawCall& call) {
    auto& image = const_cast<kit::Image&>(*call.image);  // its pixels may have to be made again
    if (image.empty() || call.frame < 0 || call.frame >= image.frame_count) return;
    // This has to come before the indexing below, since an image can have a frame count while its
    // pixel frames are gone.
    if (image.frames.empty() && !image.remake_pixels()) return;
    if (call.state.rotation != 0.0f) throw std::logic_error("SoftRaster does not draw rotated images");
    const kit::Pixmap& frame = image.frames[static_cast<std::size_t>(call.frame)];
    const float sx = call.state.scale_x, sy = call.state.scale_y;
    // The handle scales with the image: a handle of 10 at scale 2 puts the left edge 20 pixels
    // before call.x.
    const int left = whole(call.x - image.handle_x * sx), top = whole(call.y - image.handle_y * sy);
    const int w = whole(static_cast<float>(image.width) * sx), h = whole(static_cast<float>(image.height) * sy);
    for (int row = 0; row < h; ++row) {
        // Target pixels are mapped back to texels by dividing by the scale and cutting: at scale
        // 2, rows 0 and 1 both read texel row 0. A zero scale never gets here, because h is then
        // 0.
        const int ty = std::min(static_cast<int>(static_cast<float>(row) / sy), frame.height - 1);
        for (int col = 0; col < w; ++col) {
            const int tx = std::min(static_cast<int>(static_cast<float>(col) / sx), frame.width - 1);
            plot(left + col, top + row, tinted(frame.at(tx, ty), call.state), call.state);
        }
    }
}

void SoftRaster::rect(const hl::DrawCall& call) {
    const int left = whole(call.x), top = whole(call.y);
    const int w = whole(call.w * call.state.scale_x), h = whole(call.h * call.state.scale_y);
    const std::uint32_t colour = tinted(0xFFFFFFFFu, call.state);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) plot(left + col, top + row, colour, call.state);
}

// Through the pixel centres from the first point to the second, both ends included.
void SoftRaster::line(const hl::DrawCall& call) {
    // For a line, w and h hold the second point, not a size.
    const int x0 = whole(call.x), y0 = whole(call.y), x1 = whole(call.w), y1 = whole(call.h);
    // One step per pixel of the longer axis leaves no gaps: (0,0) to (4,2) takes 4 steps and plots
    // rows 0, 1, 1, 2, 2. Equal end points give 0 steps and one pixel.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const std::uint32_t colour = tinted(0xFFFFFFFFu, call.state);
    for (int i = 0; i <= steps; ++i) {
        const float t = steps == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(steps);
        plot(whole(static_cast<float>(x0) + t * static_cast<float>(x1 - x0)),
             whole(static_cast<float>(y0) + t * static_cast<float>(y1 - y0)), colour, call.state);
    }
}

// Glyph by glyph as the renderer places them; hard-edged text never fills its glyph boxes.
void SoftRaster::text(const hl::DrawCall& call) {
    auto& font = const_cast<kit::Font&>(*call.font);
    hl::DrawState state = call.state;
    // Solid blending ignores alpha, so faint glyph edges would be painted at full strength; masked
    // blending drops those below 128.
    if (state.blend == kit::blend_solid) state.blend = kit::blend_masked;
    const int base_x = whole(call.x), base_y = whole(call.y) + font.ascent();
    int pen = 0;
    for (std::size_t pos = 0; pos < call.text.size();) {
        const kit::Glyph& glyph = font.glyph(kit::detail::next_code_point(call.text, pos));
        for (int row = 0; row < glyph.height; ++row) {
            for (int col = 0; col < glyph.width; ++col) {
                const int coverage = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + col];
                if (coverage == 0) continue;
                plot(base_x + pen + glyph.left + col, base_y - glyph.top + row,
                     tinted(pack(coverage, 255, 255, 255), state), state);
            }
        }
        // The pen moves by the advance, not the bitmap width, so a glyph without pixels still
        // takes up its space.
        pen += glyph.advance;
    }
}

void SoftRaster::grab(const hl::DrawCall& call) {
    auto& image = const_cast<kit::Image&>(*call.image);
    kit::Pixmap& frame = image.frames.at(static_cast<std::size_t>(call.frame));
    frame = crop(whole(call.x), whole(call.y), image.width, image.height);
    frame.width = image.width;  // an area off the screen reads black, as the renderer gives it
    frame.height = image.height;
    frame.pixels.resize(static_cast<std::size_t>(image.width) * image.height, 0xFF000000u);
    frame.has_alpha = false;
    // In a masked image black stands for transparent: zeroing the whole pixel clears its alpha
    // too, so plot() skips it when the image is drawn masked.
    if (image.flags & kit::image_masked)
        for (std::uint32_t& p : frame.pixels)
            if ((p & 0x00FFFFFFu) == 0) p = 0;
    image.gpu_stale = true;
}

bool write_png(const kit::Pixmap& map, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(map.width);
    image.height = static_cast<png_uint_32>(map.height);
    image.format = PNG_FORMAT_BGR;
    std::vector<std::uint8_t> bgr;
    bgr.reserve(map.pixels.size() * 3);
    for (const std::uint32_t p : map.pixels) {
        bgr.push_back(static_cast<std::uint8_t>(p));
        bgr.push_back(static_cast<std::uint8_t>(p >> 8));
        bgr.push_back(static_cast<std::uint8_t>(p >> 16));
    }
    // A row stride of 0 tells libpng that the rows are packed without padding, which is how the
    // loop above fills the buffer.
    return png_image_write_to_file(&image, path.c_str(), 0, bgr.data(), 0, nullptr) != 0;
}

}  // namespace orbel_test
