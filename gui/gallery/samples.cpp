/*
 * Builds three sample gadgets from fixed pictures, sizes and timings, so a caller chooses only the
 * parent and position, and for the pointer animation also its mode.
 */
#include "gallery/samples.h"

namespace gallery {

std::shared_ptr<orbel::ImageButton> arrow_button(const orbel::GadgetRef& parent, int x, int y) {
    // ImageButton takes the hover picture first, then normal and pressed; StripButton below starts
    // with normal.
    return orbel::ImageButton::create(parent, "", x, y, 28, 28, orbel::skin_picture("Arrow_Up_hi"),
                                      orbel::skin_picture("Arrow_Up_un"), orbel::skin_picture("Arrow_Up_se"), 1);
}

std::shared_ptr<orbel::StripButton> pointer_strip_button(const orbel::GadgetRef& parent, int x, int y) {
    // Six frames at 120 ms each make one round last at least 720 ms.
    return orbel::StripButton::create(parent, "incbin::ORB_Graphics/Mouse02_Normal.png",
                                      "incbin::ORB_Graphics/Mouse02_Help.png",
                                      "incbin::ORB_Graphics/Mouse02_Busy.png", x, y, 32, 32, 0, 6, 120, 1,
                                      kit::blend_alpha);
}

std::shared_ptr<orbel::PictureStrip> pointer_animation(const orbel::GadgetRef& parent, int x, int y, int mode) {
    const auto strip = orbel::PictureStrip::create(parent, "incbin::ORB_Graphics/Mouse01_Normal.png", x, y, 28, 30,
                                                   0, 9, 150, 3, kit::blend_alpha);
    strip->animation.anim_mode = mode;
    strip->scale = 1.5f;
    return strip;
}

}  // namespace gallery
