/*
 * Makes shared colours from integer channels, then sets them as the drawing colour or packs them
 * into one number.
 */
#include "orbel/rgb.h"

#include "kit/graphics.h"

namespace orbel {

RgbRef Rgb::create(int r, int g, int b) {
    auto colour = std::make_shared<Rgb>();
    // The mask wraps instead of clamping: 256 becomes 0.
    colour->r = static_cast<std::uint8_t>(r & 0xFF);
    colour->g = static_cast<std::uint8_t>(g & 0xFF);
    colour->b = static_cast<std::uint8_t>(b & 0xFF);
    return colour;
}

void Rgb::apply(const RgbRef& colour) {
    if (colour) kit::set_color(colour->r, colour->g, colour->b);
}

std::uint32_t Rgb::to_argb(const RgbRef& colour) {
    // No colour gives 0, unlike opaque black, 0xFF000000.
    if (!colour) return 0;
    return 0xFF000000u | (std::uint32_t{colour->r} << 16) | (std::uint32_t{colour->g} << 8) | colour->b;
}

}  // namespace orbel
