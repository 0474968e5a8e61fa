/// @file
/// The toolkit's colour: a shared object, so gadgets that hold the same colour change together.
#pragma once

#include <cstdint>
#include <memory>

namespace orbel {

struct Rgb;
using RgbRef = std::shared_ptr<Rgb>;  ///< may be empty: "no colour"

/// A colour of 8 bits per component, held through RgbRef.
struct Rgb {
    /// @{
    /// Red, green and blue, 0 to 255.
    std::uint8_t r = 0, g = 0, b = 0;
    /// @}

    /// Only the low 8 bits of each component are kept.
    static RgbRef create(int r, int g, int b);
    /// Makes the colour the drawing colour; an empty colour leaves the drawing colour as it is.
    static void apply(const RgbRef& colour);
    /// 0xFFRRGGBB, or 0 (transparent black) for no colour.
    static std::uint32_t to_argb(const RgbRef& colour);
    /// An empty colour reads 0, as in to_argb.
    static int red(const RgbRef& colour) { return colour ? colour->r : 0; }
    /// The green component, 0 for an empty colour.
    static int green(const RgbRef& colour) { return colour ? colour->g : 0; }
    /// The blue component, 0 for an empty colour.
    static int blue(const RgbRef& colour) { return colour ? colour->b : 0; }
};

}  // namespace orbel
