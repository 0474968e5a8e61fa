/*
 * Edits the settings through a window of gadgets whose own state is the working copy. While the
 * window is open, options_frame reads the gadgets into a Settings value each frame and applies it
 * as soon as it differs from the settings in force. open_options first copies those settings into
 * before, which cancel_options applies again, and only "Ok" writes to disk. build_options_window
 * has to run first, because the other functions use the gadgets it creates.
 */
#include "frontend/options_window.h"

#include <cmath>

#include "frontend/main_menu.h"
#include "frontend/save_alert.h"
#include "kit/graphics.h"
#include "orbel/label.h"
#include "orbel/skin.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

constexpr int window_width = 380, window_height = 270;

// What the gadgets show, as settings.
Settings shown_settings(const OptionsWindow& w) {
    Settings s;
    s.sound = w.sound->state;
    // The slider holds a float; rounding to the nearest whole number (47.6 gives 48) lets shown
    // settings be compared with those in force.
    s.volume = static_cast<int>(std::lround(w.volume->value));
    s.full_screen = w.display->selected_text == display_window_text ? 0 : 1;
    s.show_hud_line = w.hud_line->state;
    s.gamepad = w.gamepad->state;
    return s;
}

void show_settings(OptionsWindow& w, const Settings& s) {
    w.sound->state = s.sound;
    w.volume->value = static_cast<float>(s.volume);
    w.volume->knob_valid = 0;  // the knob follows the value on the next frame
    w.display->select_text(s.full_screen == 1 ? display_full_screen_text : display_window_text, 1);
    w.hud_line->state = s.show_hud_line;
    w.gamepad->state = s.gamepad;
}

}  // namespace

OptionsWindow& options_window() {
    static OptionsWindow window;
    return window;
}

void build_options_window() {
    OptionsWindow& w = options_window();
    w.window = orbel::Window::create("Options", kit::screen_width() / 2 - window_width / 2,
                                     kit::screen_height() / 2 - window_height / 2, window_width, window_height, 0, 0,
                                     0, orbel::window_style::framed);
    w.sound = orbel::CheckBox::create(w.window, "Sound", 20, 15, 1);
    w.volume = orbel::Slider::create(w.window, "Volume", 20, 45, window_width - 40, 20, 100, 0, 100, 5, 0, 1);
    orbel::Label::create(w.window, "Display", 20, 88, orbel::align::left, orbel::scheme().requester_text);
    w.display = orbel::ComboBox::create(w.window, 120, 85, window_width - 140);
    w.display->add_item(display_full_screen_text);
    w.display->add_item(display_window_text);
    w.hud_line = orbel::CheckBox::create(w.window, "Show frame rate and memory", 20, 125, 1);
    w.gamepad = orbel::CheckBox::create(w.window, "Gamepad", 20, 155, 1);
    w.ok = orbel::Button::create(w.window, "Ok", 10, window_height - 55, 85);
    w.cancel = orbel::Button::create(w.window, "Cancel", window_width - 95, window_height - 55, 85);
    show_settings(w, settings());
    w.window->hidden = 1;
}

void open_options() {
    OptionsWindow& w = options_window();
    // This copy must be taken before any gadget can change something, as it is what "Cancel"
    // returns to.
    w.before = settings();
    show_settings(w, w.before);
    // A 1 left from an earlier opening would look like a knob just let go and play the test sound
    // on the first frame.
    w.volume_dragged = 0;
    show_window(*w.window);
}

void options_frame() {
    OptionsWindow& w = options_window();
    if (w.window->hidden) return;
    const Settings shown = shown_settings(w);
    // A short sound at the new volume once the knob is let go or the wheel has stepped it.
    const bool volume_set = w.volume->state == 0 && (w.volume_dragged == 1 || shown.volume != settings().volume);
    // Updated only after volume_set has used the old value: 1 in the last frame and 0 now is the
    // moment of release.
    w.volume_dragged = w.volume->state;
    // volume_set compares with the settings still in force, so it is worked out before this call;
    // the sound is requested after it, to be heard at the new volume.
    if (shown != settings()) apply_settings(shown);
    if (volume_set) request_sound("ShipShoot", 1);

    if (w.ok->clicked()) {
        const kit::SaveResult saved = write_settings(settings_file_name, settings());
        hide_window(*w.window);
        alert_if_not_saved(saved, "The options could not be saved:", "They stay in force until the game ends.");
    }
    if (w.cancel->clicked()) cancel_options();
}

void cancel_options() {
    OptionsWindow& w = options_window();
    // Without this test a call with the window closed would put back the settings of an earlier
    // opening, or plain defaults if there was none.
    if (w.window->hidden) return;
    apply_settings(w.before);
    hide_window(*w.window);
}

}  // namespace quorvane
