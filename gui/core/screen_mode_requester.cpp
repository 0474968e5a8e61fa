// The screen-mode requester: a chooser on a screen of its own that reopens the screen in the mode
// picked.
#include "core/modal_loop.h"
#include "core/requester_window.h"
#include "kit/graphics.h"
#include "orbel/combo_box.h"
#include "orbel/list_box.h"
#include "orbel/screen_mode_requester.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"

namespace orbel {
namespace {

constexpr int window_width = 280, window_height = 300;
// The requester's own screen: 640 x 480 in 32 bits with no synchronisation.
constexpr int own_width = 640, own_height = 480, own_depth = 32, own_refresh = 65536;

}  // namespace

int screen_mode_requester(const std::string& title, const std::string& desktop_picture,
                          const ResolutionOffers& offers) {
    if (toolkit().desktop) gui_stop();  // its pictures and fonts belong to the screen being replaced
    kit::open_graphics(own_width, own_height, own_depth, own_refresh);
    gui_start(1, 1);
    set_desktop_picture(desktop_picture);

    const auto [window, open, cancel] = make_requester_window(title, window_width, window_height, "Open", 245, 170);
    const auto sync = ComboBox::create(window, 10, 224, 260);
    for (const std::string& choice : sync_choices) sync->add_item(choice, "");
    sync->select_text(sync_choices[0], 1);
    const auto modes = ListBox::create(window, 10, 10, 260, 13);
    for (const std::string& row : screen_mode_rows(offers)) {
        modes->add_item(row, row == "[]" ? "" : skin_picture("Icon_Screen"));
        if (row == default_screen_mode_text) modes->select_text(row);
    }
    window->activate();

    int choice = 0;
    const bool answered = run_modal(
        [&] {
            if (open->clicked()) choice = mode_choice::open;
            else if (cancel->clicked()) choice = mode_choice::cancel;
            return choice != 0;
        },
        backdrop::none);
    if (!answered) choice = mode_choice::cancel;

    const ScreenMode mode = screen_mode_from_text(modes->selected_text);
    const int refresh = refresh_for_sync_choice(sync->selected_text);
    gui_stop();
    kit::close_graphics();
    kit::open_graphics(mode.width, mode.height, mode.depth, refresh);
    return choice;
}

}  // namespace orbel
