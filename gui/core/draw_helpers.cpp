/*
 * Draws the bevels, pictures and text that gadgets are made of, and loads or builds the images
 * behind them. Unmodified skin pictures go through a shared cache, while bevelled and grabbed
 * images are made anew for each call. The drawing functions leave their colour and blend set, and
 * reset_draw_state() brings back the defaults.
 */
#include "orbel/draw_helpers.h"

#include <functional>
#include <map>
#include <memory>

namespace orbel {
namespace {

// Pictures shared by every gadget that shows the same file the same way: however many buttons
// there are, each skin piece is decoded once and has one texture. An entry lasts while any gadget
// holds its picture.
kit::ImageRef shared_picture(const std::string& key, const std::function<kit::ImageRef()>& make) {
    // Weak pointers let a picture go with its last user. A miss first sweeps out dead entries,
    // including the empty one that the lookup itself just added. A failed load is not stored, so
    // the next request tries again.
    static std::map<std::string, std::weak_ptr<kit::Image>> pictures;
    if (kit::ImageRef kept = pictures[key].lock()) return kept;
    std::erase_if(pictures, [](const auto& entry) { return entry.second.expired(); });
    kit::ImageRef made = make();
    if (made) pictures[key] = made;
    return made;
}

// Bottom and right edges in one colour, then top and left in the other, which therefore own the
// top-right and bottom-left corners.
void draw_bevel_frame(int x, int y, int w, int h, const RgbRef& top_left, const RgbRef& bottom_right) {
    // The last pixel lies inside the box: x = 10 with w = 5 puts the right edge at 14.
    const auto right = static_cast<float>(x + w - 1);
    const auto bottom = static_cast<float>(y + h - 1);
    const auto left = static_cast<float>(x);
    const auto top = static_cast<float>(y);
    Rgb::apply(bottom_right);
    kit::draw_line(left, bottom, right, bottom);
    kit::draw_line(right, top, right, bottom);
    Rgb::apply(top_left);
    kit::draw_line(left, top, right, top);
    kit::draw_line(left, top, left, bottom);
}

void write_bevel_pixels(kit::Pixmap& map, std::uint32_t top_left, std::uint32_t bottom_right) {
    const int w = map.width;
    const int h = map.height;
    // Later loops overwrite earlier ones, so the top-left colour must be written last to keep the
    // same corners as the drawn frame.
    for (int x = 0; x < w; ++x) kit::write_pixel(map, x, h - 1, bottom_right);
    for (int y = 0; y < h; ++y) kit::write_pixel(map, w - 1, y, bottom_right);
    for (int x = 0; x < w; ++x) kit::write_pixel(map, x, 0, top_left);
    for (int y = 0; y < h; ++y) kit::write_pixel(map, 0, y, top_left);
}

}  // namespace

void draw_bevel_box(int x, int y, int w, int h, const RgbRef& fill, const RgbRef& light, const RgbRef& dark,
                    int style, int blend) {
    kit::set_blend(blend);
    // Styles 0 to 2 fill the box and 3 and 4 draw only the frame. Styles 1 and 3 put light on the
    // top and left, 2 and 4 put dark there. Any other style changes nothing but the blend mode.
    if (style == 0 || style == 1 || style == 2) {
        Rgb::apply(fill);
        kit::draw_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    }
    if (style == 1 || style == 3) draw_bevel_frame(x, y, w, h, light, dark);
    if (style == 2 || style == 4) draw_bevel_frame(x, y, w, h, dark, light);
}

kit::ImageRef make_bevel_image(const std::string& url, int w, int h, std::uint32_t light_argb,
                               std::uint32_t dark_argb, int style) {
    const kit::PixmapRef picture = kit::load_pixmap(url);
    // A failed load or an empty size gives a null image before any resizing is tried.
    if (!picture || w <= 0 || h <= 0) return nullptr;
    const kit::PixmapRef stretched = kit::resize_pixmap(*picture, w, h);
    if (!stretched) return nullptr;
    kit::ImageRef image = kit::load_image(*stretched, kit::image_filtered | kit::image_dynamic);
    kit::Pixmap* pixels = kit::lock_image(image);
    // The bevel is written into the image's own pixels, which is why this image is not taken from
    // the shared cache. If locking fails, the picture is returned without a bevel.
    if (pixels) {
        if (style == 1) write_bevel_pixels(*pixels, light_argb, dark_argb);
        if (style == 2) write_bevel_pixels(*pixels, dark_argb, light_argb);
        kit::unlock_image(image);
    }
    return image;
}

kit::ImageRef load_skin_image(const std::string& url) {
    return shared_picture(url, [&] { return kit::load_image(url); });
}

kit::ImageRef load_stretched(const std::string& url, int w, int h) {
    // The size is part of the key, as in "a.png@64x32", so each size gets its own entry, apart
    // from the unstretched picture stored under the plain name.
    const std::string key = url + "@" + std::to_string(w) + "x" + std::to_string(h);
    return shared_picture(key, [&]() -> kit::ImageRef {
        const kit::PixmapRef picture = kit::load_pixmap(url);
        if (!picture || w <= 0 || h <= 0) return nullptr;
        const kit::PixmapRef stretched = kit::resize_pixmap(*picture, w, h);
        return stretched ? kit::load_image(*stretched) : nullptr;
    });
}

kit::ImageRef grab_area(int x, int y, int w, int h, bool masked) {
    const int flags = kit::image_filtered | kit::image_dynamic | (masked ? kit::image_masked : 0);
    kit::ImageRef image = kit::create_image(w + 1, h + 1, 1, flags);
    // The grab must come before the clear, which wipes the whole screen and not just the grabbed
    // area. Callers draw what they want captured first and redraw everything else afterwards.
    kit::grab_image(image, x, y, 0);
    kit::set_color(255, 255, 255);
    kit::clear_screen();
    return image;
}

void draw_image_tinted(const kit::ImageRef& image, int x, int y, const RgbRef& tint, int frame, int blend) {
    Rgb::apply(tint);
    kit::set_blend(blend);
    kit::draw_image(image, static_cast<float>(x), static_cast<float>(y), frame);
}

void draw_text_tinted(std::string_view text, int x, int y, const RgbRef& tint, const kit::FontRef& font,
                      int blend) {
    Rgb::apply(tint);
    kit::set_font(font);
    kit::set_blend(blend);
    kit::draw_text(text, static_cast<float>(x), static_cast<float>(y));
}

void reset_draw_state() {
    // Rotation, scale and font are not touched here, so code that changes them has to put them
    // back itself.
    kit::set_viewport(0, 0, kit::screen_width(), kit::screen_height());
    kit::set_color(255, 255, 255);
    kit::set_blend(kit::blend_solid);
    kit::set_alpha(1.0f);
}

}  // namespace orbel
