// The Options window: the sound switch and volume, full screen or window, the HUD's bottom line
// and the game pad. Changes act at once; "Ok" keeps and saves them, "Cancel" puts back what was
// there when the window opened.
#pragma once

#include <memory>

#include "orbel/button.h"
#include "orbel/check_box.h"
#include "orbel/combo_box.h"
#include "orbel/slider.h"
#include "orbel/window.h"
#include "shell/settings.h"

namespace quorvane {

inline constexpr const char* display_full_screen_text = "Full screen";
inline constexpr const char* display_window_text = "Window";

struct OptionsWindow {
    orbel::WindowRef window;
    std::shared_ptr<orbel::CheckBox> sound, hud_line, gamepad;
    std::shared_ptr<orbel::Slider> volume;
    std::shared_ptr<orbel::ComboBox> display;
    std::shared_ptr<orbel::Button> ok, cancel;
    Settings before;  // in force when the window opened
    int volume_dragged = 0;  // the slider's state in the previous frame
};

OptionsWindow& options_window();

// Builds the window, hidden.
void build_options_window();
// Shows the window with the settings in force.
void open_options();
// After gui_frame: puts what the gadgets show in force, and answers "Ok" and "Cancel".
void options_frame();
// Hides the window and puts back the settings it opened with (nothing when it is hidden).
void cancel_options();

}  // namespace quorvane
