/*
 * Shows still pictures and animated strips as gadgets. Both are placed in a parent first, which
 * settles their size, then load their image at that size and are attached last. Each frame they
 * draw at the position handed to them, and free drops the image before the base class cleans up.
 */
#include "orbel/picture.h"

#include "orbel/draw_helpers.h"
#include "orbel/skin.h"

namespace orbel {

std::shared_ptr<Picture> Picture::create(const GadgetRef& parent, const std::string& url, int x, int y, int width,
                                         int height, int bevel_style, int blend) {
    const std::shared_ptr<Picture> gadget(new Picture());
    const GadgetRef container = gadget->place(parent, x, y, width, height);
    gadget->bevel_style = bevel_style;
    // Needs the size from place and the bevel style set above, since the image is built from both.
    gadget->set_picture(url);
    gadget->blend = blend;
    attach(container, gadget);
    return gadget;
}

void Picture::set_picture(const std::string& url) {
    const ColorScheme& s = scheme();
    picture = make_bevel_image(url, width, height, Rgb::to_argb(s.picture_bevel_light),
                               Rgb::to_argb(s.picture_bevel_dark), bevel_style);
}

void Picture::run_frame(Gadget&, int sx, int sy) { draw_image_tinted(picture, sx, sy, color, 0, blend); }

void Picture::free() {
    picture.reset();
    Gadget::free();
}

std::shared_ptr<PictureStrip> PictureStrip::create(const GadgetRef& parent, const std::string& url, int x, int y,
                                                   int width, int height, int first_frame, int frame_count,
                                                   int frame_ms, int frame_style, int blend) {
    const std::shared_ptr<PictureStrip> gadget(new PictureStrip());
    const GadgetRef container = gadget->place(parent, x, y, width, height);
    gadget->strip = kit::load_anim_image(url, width, height, first_frame, frame_count, kit::image_filtered);
    gadget->frame_style = frame_style;
    // The same frame range as the loaded strip, so that frame_index stays within its images.
    gadget->animation.set_frames(first_frame, frame_count, frame_ms);
    gadget->blend = blend;
    attach(container, gadget);
    return gadget;
}

void PictureStrip::run_frame(Gadget&, int sx, int sy) {
    // Scale is shared drawing state; it goes back to 1 below so that later gadgets are not scaled
    // too.
    kit::set_scale(scale, scale);
    const ColorScheme& s = scheme();
    // The frame lies one pixel outside the picture on each side, hence the 2 added to both sizes.
    draw_bevel_box(sx - 1, sy - 1, width + 2, height + 2, s.black, s.picture_bevel_light, s.picture_bevel_dark,
                   frame_style, kit::blend_alpha);
    draw_image_tinted(strip, sx, sy, color, animation.frame_index, blend);
    kit::set_scale(1, 1);
    animation.advance();
}

void PictureStrip::free() {
    strip.reset();
    Gadget::free();
}

}  // namespace orbel
