// Bilinear resampling with pixel centres aligned: source and target pixels are sampled at their
// middles, and samples past the edge take the edge pixel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/decode.h"

namespace kit::detail {
namespace {

// For one target coordinate: the two source pixels around it and the weight of the second.
struct Tap {
    int first;
    int second;
    float weight;
};

std::vector<Tap> taps(int source_size, int target_size) {
    std::vector<Tap> result(static_cast<std::size_t>(target_size));
    const float step = static_cast<float>(source_size) / static_cast<float>(target_size);
    for (int i = 0; i < target_size; ++i) {
        const float position = std::clamp((static_cast<float>(i) + 0.5f) * step - 0.5f, 0.0f,
                                           static_cast<float>(source_size - 1));
        const int first = static_cast<int>(position);
        result[static_cast<std::size_t>(i)] = {first, std::min(first + 1, source_size - 1),
                                               position - static_cast<float>(first)};
    }
    return result;
}

float channel(std::uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFFu); }

// One source row interpolated across the target's columns, four floats (by channel shift) per
// target pixel: the "top" or "bottom" value of the bilinear blend.
void blend_row(const Pixmap& source, int source_y, const std::vector<Tap>& columns, std::vector<float>& out) {
    const std::uint32_t* row = &source.pixels[static_cast<std::size_t>(source_y) * source.width];
    float* value = out.data();
    for (const Tap& column : columns) {
        const std::uint32_t a = row[column.first], b = row[column.second];
        for (int shift = 0; shift < 32; shift += 8) {
            *value++ = channel(a, shift) + (channel(b, shift) - channel(a, shift)) * column.weight;
        }
    }
}

// Rounds half away from zero like std::lround for the values met here (about 0 to 255), without
// its call: the float is exact in a double, and so is adding a half to it.
std::uint32_t round_channel(float value) {
    const double rounded = static_cast<double>(value) + 0.5;
    return rounded <= 0.0 ? 0u : std::min(static_cast<std::uint32_t>(rounded), 255u);
}

}  // namespace

// Each source row is blended across the columns once and kept while the target rows that fall
// between it and its neighbour use it; the arithmetic is that of blending each pixel's four
// neighbours in turn, so the result is the same to the bit.
Pixmap resize_bilinear(const Pixmap& source, int width, int height) {
    Pixmap target(std::max(width, 1), std::max(height, 1), source.has_alpha);
    if (source.empty() || source.pixels.size() < static_cast<std::size_t>(source.width) * source.height)
        return target;
    const std::vector<Tap> columns = taps(source.width, target.width);
    const std::vector<Tap> rows = taps(source.height, target.height);
    const std::size_t row_values = static_cast<std::size_t>(target.width) * 4;
    std::vector<float> top(row_values), bottom(row_values);
    int top_row = -1, bottom_row = -1;
    for (int y = 0; y < target.height; ++y) {
        const Tap& row = rows[static_cast<std::size_t>(y)];
        if (row.first == bottom_row && row.first != top_row) {
            std::swap(top, bottom);
            std::swap(top_row, bottom_row);
        }
        if (row.first != top_row) {
            blend_row(source, row.first, columns, top);
            top_row = row.first;
        }
        if (row.second != bottom_row) {
            blend_row(source, row.second, columns, bottom);
            bottom_row = row.second;
        }
        std::uint32_t* out = &target.at(0, y);
        for (int x = 0; x < target.width; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                const float t = top[static_cast<std::size_t>(x) * 4 + c];
                const float b = bottom[static_cast<std::size_t>(x) * 4 + c];
                pixel |= round_channel(t + (b - t) * row.weight) << (8 * c);
            }
            out[x] = pixel;
        }
    }
    return target;
}

}  // namespace kit::detail
