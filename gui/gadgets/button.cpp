/*
 * Builds a button from three skin pieces for each look and draws it every frame. create places the
 * gadget and loads its pieces before making the caption and attaching the button to its container.
 * In run_frame, track_mouse sets the state, and that state picks the pieces to draw.
 */
#include "orbel/button.h"

#include "orbel/draw_helpers.h"
#include "orbel/label.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int minimum_width = 35;
// The order must match the button_state values, because run_frame indexes pieces by state.
constexpr const char* look_suffix[3] = {"_un", "_hi", "_se"};  // normal, hover, pressed

}  // namespace

std::shared_ptr<Button> Button::create(const GadgetRef& parent, std::string caption, int x, int y, int width) {
    const std::shared_ptr<Button> button(new Button());
    const GadgetRef container = button->place(parent, x, y, std::max(width, minimum_width), 0);
    button->sound = kit::load_sound(click_sound_url, 0);

    // The left piece gives the height and the width of both ends; the middle stretches between.
    for (const int look : {1, 0, 2}) {
        const std::string suffix = look_suffix[look];
        Pieces& p = button->pieces[look];
        p.left = load_skin_image(skin_picture("Button_left" + suffix));
        // The hover look is loaded first, so height and end width are known before any middle is
        // stretched. A width of 100 with ends of 10 leaves a middle of 80.
        if (look == 1) {
            button->height = kit::image_height(p.left);
            button->end_width = kit::image_width(p.left);
        }
        p.right = load_skin_image(skin_picture("Button_right" + suffix));
        p.middle = load_stretched(skin_picture("Button_middle" + suffix), button->width - 2 * button->end_width,
                                  button->height);
    }

    button->text = std::move(caption);
    // The caption is centred from the button's width and height, so it has to wait for the pieces.
    button->make_caption();
    button->blend = kit::blend_alpha;
    attach(container, button);
    return button;
}

void Button::run_frame(Gadget& container, int sx, int sy) {
    track_mouse(container, sx, sy, toolkit().pressed_gadget);
    label->text = text;
    // Returning here also keeps the clicked state, which has no pieces, from being used as an
    // index.
    if (state == button_state::clicked) return;  // nothing is drawn in the frame of the click
    if (state == button_state::normal) restart_tooltip_delay();
    const Pieces& p = pieces[state];
    draw_image_tinted(p.left, sx, sy, color, 0, blend);
    draw_image_tinted(p.middle, sx + end_width, sy, color, 0, blend);
    draw_image_tinted(p.right, sx + width - end_width, sy, color, 0, blend);
}

void Button::free() {
    pieces = {};
    Gadget::free();
}

}  // namespace orbel
