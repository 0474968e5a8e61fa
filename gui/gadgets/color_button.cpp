/*
 * Draws a button as a filled box with a bevel, letting track_mouse deal with the pointer first and
 * then choosing the look from the button's state.
 */
#include "orbel/button.h"
#include "orbel/draw_helpers.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {

std::shared_ptr<ColorButton> ColorButton::create(const GadgetRef& parent, int x, int y, int width, int height,
                                                 RgbRef fill) {
    const std::shared_ptr<ColorButton> button(new ColorButton());
    const GadgetRef container = button->place(parent, x, y, width, height);
    button->sound = kit::load_sound(click_sound_url, 0);
    button->fill = std::move(fill);
    button->blend = kit::blend_alpha;
    attach(container, button);
    return button;
}

void ColorButton::run_frame(Gadget& container, int sx, int sy) {
    kit::set_blend(kit::blend_alpha);
    track_mouse(container, sx, sy, toolkit().color_pressed);
    // A clicked button ends its frame here, without drawing the box.
    if (state == button_state::clicked) return;
    const ColorScheme& s = scheme();
    // The fill stays the same in every state, so the thicker bevel is what shows the press.
    const int bevel = state == button_state::pressed ? 2 : 1;
    draw_bevel_box(sx, sy, width, height, fill, s.color_button_bevel_light, s.color_button_bevel_dark, bevel,
                   kit::blend_alpha);
}

}  // namespace orbel
