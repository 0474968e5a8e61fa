/// @file
/// Drawing primitives shared by every gadget: bevelled boxes and pictures, tinted images and text,
/// grabbing an area of the back buffer, and the reset of the drawing state after a gadget draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/graphics.h"
#include "orbel/rgb.h"

namespace orbel {

/// Bevel styles of draw_bevel_box: 0 filled box, 1 raised and filled, 2 sunken and filled,
/// 3 raised frame only, 4 sunken frame only; any other style draws nothing.
void draw_bevel_box(int x, int y, int w, int h, const RgbRef& fill, const RgbRef& light, const RgbRef& dark,
                    int style, int blend);

/// The picture stretched to w x h with a one-pixel bevel written into its edge pixels:
/// style 1 raised (light top and left), 2 sunken, anything else no bevel.
kit::ImageRef make_bevel_image(const std::string& url, int w, int h, std::uint32_t light_argb,
                               std::uint32_t dark_argb, int style);

/// The picture as an image with the default flags, shared by every gadget that loads the same url
/// while any of them holds it (gadgets only draw their pictures, never change them).
kit::ImageRef load_skin_image(const std::string& url);

/// The picture stretched (bilinear) to w x h as an image with the default flags, shared like
/// load_skin_image for the same url and size; null when it does not decode.
kit::ImageRef load_stretched(const std::string& url, int w, int h);

/// A (w + 1) x (h + 1) image of the back buffer at (x, y); the back buffer is cleared afterwards,
/// so callers draw something off-screen, grab it and thereby wipe it.
kit::ImageRef grab_area(int x, int y, int w, int h, bool masked);

/// Draws the frame of the image at (x, y) tinted by the colour (none: the current colour) in the
/// blend mode; leaves colour and blend set. A null image draws nothing.
void draw_image_tinted(const kit::ImageRef& image, int x, int y, const RgbRef& tint, int frame, int blend);
/// Draws the UTF-8 text at (x, y) in the font (null: the built-in one), tinted, in the blend
/// mode; leaves colour, font and blend set.
void draw_text_tinted(std::string_view text, int x, int y, const RgbRef& tint, const kit::FontRef& font,
                      int blend);

/// Whole-screen viewport, white, solid blend, full alpha (rotation and scale untouched).
void reset_draw_state();

/// 1 - flag: flips a 0/1 flag.
inline int toggle(int flag) { return 1 - flag; }

}  // namespace orbel
