/*
 * Draws a checkbox with its caption and flips it on a mouse press. create places the gadget, loads
 * its two pictures and gives it a child label. On a frame, run_frame refreshes the label and the
 * caption's width, tests the press against that width and draws the picture for the resulting
 * state.
 */
#include "orbel/check_box.h"

#include "kit/audio.h"
#include "orbel/draw_helpers.h"
#include "orbel/label.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int box_size = 16;

}  // namespace

std::shared_ptr<CheckBox> CheckBox::create(const GadgetRef& parent, std::string caption, int x, int y,
                                           int checked) {
    const std::shared_ptr<CheckBox> box(new CheckBox());
    kit::set_font(fonts().text_font);  // the font the caption is measured in on every frame
    // The caption has to be measured before it is moved into box->text below.
    const GadgetRef container = box->place(parent, x, y, kit::text_width(caption), box_size);
    box->sound = kit::load_sound(click_sound_url, 0);
    box->state = checked;
    box->text = std::move(caption);
    box->label = Label::create(box, box->text, box_size + 1, box->height / 2 - fonts().line_height / 2 - 1,
                               align::left, scheme().button_caption);
    box->blend = kit::blend_alpha;
    box->unchecked_picture = make_bevel_image(skin_picture("Checkbox_un"), box_size, box->height, 0, 0, 0);
    box->checked_picture = make_bevel_image(skin_picture("Checkbox_se"), box_size, box->height, 0, 0, 0);
    attach(container, box);
    return box;
}

void CheckBox::run_frame(Gadget& container, int sx, int sy) {
    if (disabled) kit::set_alpha(alpha / 2.5f);  // fainter than the other kinds' half
    // The label holds its own string, so a changed text reaches it only through this copy.
    label->text = text;
    kit::set_font(fonts().text_font);
    // width covers the caption alone, which is why the hit test adds box_size: a 60-pixel caption
    // gives 76.
    width = kit::text_width(text);

    // The box toggles on the press, over the box and the caption alike.
    const bool toggled = input_allowed(container) && MouseState::left_hit &&
                         MouseState::over(sx, sy, width + box_size, height, true);
    if (toggled) {
        state = toggle(state);
        play_click_once();
    } else {
        sound_played = 0;
    }
    draw_image_tinted(state == 1 ? checked_picture : unchecked_picture, sx, sy, color, 0, kit::blend_alpha);
}

void CheckBox::free() {
    unchecked_picture.reset();
    checked_picture.reset();
    Gadget::free();
}

}  // namespace orbel
