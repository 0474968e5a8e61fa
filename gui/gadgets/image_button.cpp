/*
 * Shows a button as one of three pictures, for normal, hover and pressed. create builds all three
 * at the button's size, bevel included, so run_frame only has to pick one after track_mouse has
 * handled the pointer. The caption is a separate label that run_frame keeps in step with text.
 */
#include "orbel/button.h"
#include "orbel/draw_helpers.h"
#include "orbel/label.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {

std::shared_ptr<ImageButton> ImageButton::create(const GadgetRef& parent, std::string caption, int x, int y,
                                                 int width, int height, const std::string& hover_url,
                                                 const std::string& normal_url, const std::string& pressed_url,
                                                 int bevelled) {
    const std::shared_ptr<ImageButton> button(new ImageButton());
    const GadgetRef container = button->place(parent, x, y, width, height);
    button->sound = kit::load_sound(click_sound_url, 0);

    const ColorScheme& s = scheme();
    const std::uint32_t light = Rgb::to_argb(s.image_button_bevel_light);
    const std::uint32_t dark = Rgb::to_argb(s.image_button_bevel_dark);
    // Only the value 1 gives a bevel; any other leaves all three pictures flat. The pressed
    // picture gets a bevel of 2 against 1 for the others.
    const bool bevel = bevelled == 1;
    button->hover_picture = make_bevel_image(hover_url, width, height, light, dark, bevel ? 1 : 0);
    button->normal_picture = make_bevel_image(normal_url, width, height, light, dark, bevel ? 1 : 0);
    button->pressed_picture = make_bevel_image(pressed_url, width, height, light, dark, bevel ? 2 : 0);

    button->text = std::move(caption);
    button->make_caption();
    button->blend = kit::blend_alpha;
    attach(container, button);
    return button;
}

void ImageButton::run_frame(Gadget& container, int sx, int sy) {
    track_mouse(container, sx, sy, toolkit().pressed_gadget);
    // Copied before the early return below, so the caption stays current even on a clicked frame.
    label->text = text;
    if (state == button_state::clicked) return;
    // Restarting on each normal frame makes the tooltip delay count from when the button leaves
    // that state.
    if (state == button_state::normal) restart_tooltip_delay();
    const kit::ImageRef& picture = state == button_state::hover     ? hover_picture
                                   : state == button_state::pressed ? pressed_picture
                                                                    : normal_picture;
    draw_image_tinted(picture, sx, sy, color, 0, blend);
}

void ImageButton::free() {
    hover_picture.reset();
    normal_picture.reset();
    pressed_picture.reset();
    Gadget::free();
}

}  // namespace orbel
