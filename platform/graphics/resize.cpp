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

std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, float wx, float wy) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float top = channel(a, shift) + (channel(b, shift) - channel(a, shift)) * wx;
        const float bottom = channel(c, shift) + (channel(d, shift) - channel(c, shift)) * wx;
        const auto value = static_cast<std::uint32_t>(std::lround(top + (bottom - top) * wy));
        result |= std::min(value, 255u) << shift;
    }
    return result;
}

}  // namespace

Pixmap resize_bilinear(const Pixmap& source, int width, int height) {
    Pixmap target(std::max(width, 1), std::max(height, 1), source.has_alpha);
    if (source.empty() || source.pixels.size() < static_cast<std::size_t>(source.width) * source.height)
        return target;
    const std::vector<Tap> columns = taps(source.width, target.width);
    const std::vector<Tap> rows = taps(source.height, target.height);
    for (int y = 0; y < target.height; ++y) {
        const Tap& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < target.width; ++x) {
            const Tap& column = columns[static_cast<std::size_t>(x)];
            target.at(x, y) = blend(source.at(column.first, row.first), source.at(column.second, row.first),
                                    source.at(column.first, row.second), source.at(column.second, row.second),
                                    column.weight, row.weight);
        }
    }
    return target;
}

}  // namespace kit::detail
