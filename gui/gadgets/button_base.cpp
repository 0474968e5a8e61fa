// The input steps the button kinds share.
#include "kit/audio.h"
#include "orbel/button.h"
#include "orbel/label.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {

int ButtonBase::clicked() {
    if (state != button_state::clicked) return 0;
    state = button_state::normal;
    return 1;
}

void ButtonBase::track_mouse(const Gadget& container, int sx, int sy, int& press_register) {
    state = button_state::normal;
    const bool began_here = press_began_here_;
    if (MouseState::left_released) press_began_here_ = false;
    if (!input_allowed(container)) return;
    Toolkit& tk = toolkit();
    const bool over = MouseState::over(sx, sy, width, height, false);
    if (over) state = button_state::hover;

    if (MouseState::left_down && MouseState::over(sx, sy, width, height, true)) {
        press_register = handle;
        press_began_here_ = true;
        tk.mouse_free = 0;
        state = button_state::pressed;
        play_click_once();
    }

    if (MouseState::left_released && press_register == handle) {
        tk.mouse_free = 1;
        sound_played = 0;
        // A click needs the press that just ended to have begun here: the register keeps the
        // last handle after a release, so a later press elsewhere must not click this button.
        if (over && began_here) state = button_state::clicked;
    }
}

void ButtonBase::restart_tooltip_delay() {
    if (!tooltip.empty()) tooltip_timer = Countdown::create(450);
}

void ButtonBase::while_hidden() {
    state = button_state::normal;
    restart_tooltip_delay();
}

void ButtonBase::make_caption() {
    label = Label::create(shared_from_this(), text, width / 2, height / 2 - fonts().line_height / 2, align::centre,
                          scheme().button_caption);
}

}  // namespace orbel
