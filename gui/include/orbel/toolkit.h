// The toolkit's state, its start and stop, and the two actions an application lends it.
#pragma once

#include <functional>
#include <memory>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

class Window;
using WindowRef = std::shared_ptr<Window>;
class ComboBox;
class Menu;

// What the toolkit needs from the application for its own frame loops (the message box): its
// backdrop, a wait for its frame pacing before each flip, and what to do when the system asks
// the program to close while such a loop waits for the user (called every frame while the
// request stands, until the application ends or the user answers). Any may be left empty; without
// the close action a close request ends every requester at once as cancelled, and the
// application's own loop then sees the request.
struct AppHooks {
    std::function<void()> draw_backdrop;
    std::function<void()> wait_for_frame;
    std::function<void()> on_close_request;
};

struct Toolkit {
    kit::LiveList<Window> window_list;  // drawing order, last on top, desktop first
    WindowRef desktop;
    int activate_request = 0;       // handle of the window clicked last
    int activation_enabled = 1;     // 0 while a modal requester runs
    int pressed_gadget = 0;         // handle of the gadget the left button last went down on
    int color_pressed = 0;          // the same, kept apart for colour buttons
    int mouse_free = 1;             // 0 while a button-like gadget holds the press
    int window_dragged = 0;
    int popup_open = 0;             // a combo box list is dropped down
    int menu_open = 0;              // a menu of the menu bar is open
    int keep_below_menu_bar = 0;    // the menu bar exists: dragged windows stay at y >= 20
    int gui_sound = 1;
    kit::ImageRef desktop_picture;
    float tooltip_alpha = 0.0f;
    int cursor_kind = 10;
    AppHooks hooks;

    // Combo boxes and the one drop-down list that may be open (its box and screen rectangle).
    kit::LiveList<ComboBox> combo_list;
    std::weak_ptr<ComboBox> popup_combo;
    int popup_x = 0, popup_y = 0, popup_w = 0, popup_h = 0;
    int popup_click_taken = 0;  // a left click closed a combo list this frame: nothing else takes it
    // The menu bar: every menu and sub-menu in creation order, the bar picture, the next title's x.
    kit::LiveList<Menu> menu_list;
    kit::ImageRef menu_bar_picture;
    int bar_next_x = 0;
    int keyboard_list = 0;  // handle of the list box clicked last: it takes the arrow keys
    int editing_field = 0;  // handle of the text field being edited: it alone reads typed keys

    int last_handle = 0;
};

Toolkit& toolkit();
// True while a combo list or a menu is open (or a click just closed a list): windows and gadgets
// then ignore the mouse.
inline bool mouse_taken_by_popup() {
    const Toolkit& tk = toolkit();
    return tk.popup_open || tk.menu_open || tk.popup_click_taken;
}
/// The Esc presses since the last call that are the application's own: a press that closes an
/// open combo list or menu is the toolkit's, and a requester takes the presses made while it
/// runs. A program with an Esc rule of its own (quit, leave a screen) reads the key with this
/// instead of kit::key_hit, at any point of its frame, so that one press does one thing.
int app_escape_hits();
// A fresh identity for a new gadget.
int next_handle();

// Starts the toolkit on the open screen: hides the system pointer, registers the skin, loads the
// fonts and the pointers of the set (1 or 2), makes the desktop. Sound 0 silences every click.
// The hooks stay across gui_stop, so a restart without them keeps the application's.
void gui_start(int pointer_set, int sound);
void gui_start(int pointer_set, int sound, AppHooks hooks);
// Frees every window and the fonts; gui_start may run again afterwards.
void gui_stop();

}  // namespace orbel
