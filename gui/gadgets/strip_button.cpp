/*
 * Builds and runs a button that plays an animated strip for its mouse state. create loads the
 * three strips with one size and frame range, so a single frame counter can index whichever is
 * shown. In each frame run_frame takes in the mouse, draws the bevel, picks a strip by state and
 * then advances the counter. free lets go of the strips before the base class does its own
 * teardown.
 */
#include "orbel/button.h"
#include "orbel/draw_helpers.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {

std::shared_ptr<StripButton> StripButton::create(const GadgetRef& parent, const std::string& normal_url,
                                                 const std::string& hover_url, const std::string& pressed_url,
                                                 int x, int y, int width, int height, int first_frame,
                                                 int frame_count, int frame_ms, int frame_style, int blend) {
    const std::shared_ptr<StripButton> button(new StripButton());
    const GadgetRef container = button->place(parent, x, y, width, height);
    button->sound = kit::load_sound(click_sound_url, 0);
    const auto strip = [&](const std::string& url) {
        return kit::load_anim_image(url, width, height, first_frame, frame_count, kit::image_filtered);
    };
    button->normal_strip = strip(normal_url);
    button->hover_strip = strip(hover_url);
    button->pressed_strip = strip(pressed_url);
    button->frame_style = frame_style;
    button->animation.set_frames(first_frame, frame_count, frame_ms);
    button->blend = blend;
    attach(container, button);
    return button;
}

void StripButton::run_frame(Gadget& container, int sx, int sy) {
    track_mouse(container, sx, sy, toolkit().pressed_gadget);
    const ColorScheme& s = scheme();
    // The bevel lies one pixel outside the button on every side: a 40 by 30 button at 190, 6 gets
    // a 42 by 32 box at 189, 5.
    draw_bevel_box(sx - 1, sy - 1, width + 2, height + 2, s.black, s.image_button_bevel_light,
                   s.image_button_bevel_dark, frame_style, kit::blend_alpha);
    if (state != button_state::clicked) {
        if (state == button_state::normal) restart_tooltip_delay();
        const kit::ImageRef& strip = state == button_state::hover     ? hover_strip
                                     : state == button_state::pressed ? pressed_strip
                                                                      : normal_strip;
        draw_image_tinted(strip, sx, sy, color, animation.frame_index, blend);
    }
    // The counter also runs on in the clicked state, when no strip is drawn, and a change of state
    // does not restart it.
    animation.advance();
}

void StripButton::free() {
    normal_strip.reset();
    hover_strip.reset();
    pressed_strip.reset();
    Gadget::free();
}

}  // namespace orbel
