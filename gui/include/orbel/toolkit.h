/// @file
/// The toolkit's state, its start and stop, and the two actions an application lends it.
#pragma once

#include <functional>
#include <memory>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

class Window;
/// A shared handle on a window.
using WindowRef = std::shared_ptr<Window>;
class ComboBox;
class Menu;

/// What the toolkit needs from the application for its own frame loops (the message box): its
/// backdrop, a wait for its frame pacing before each flip, and what to do when the system asks
/// the program to close while such a loop waits for the user (called every frame while the
/// request stands, until the application ends or the user answers). Any may be left empty; without
/// the close action a close request ends every requester at once as cancelled, and the
/// application's own loop then sees the request.
struct AppHooks {
    std::function<void()> draw_backdrop;  ///< draws what lies behind the windows (after clear_screen)
    std::function<void()> wait_for_frame;  ///< waits for the next frame's time (before flip_frame)
    std::function<void()> on_close_request;  ///< reacts to kit::close_requested() (saves, quits)
};

/// The toolkit's state, one for the program (toolkit()). Applications read it; they set only
/// `cursor_kind`, `gui_sound` and `hooks`, and the rest belongs to the toolkit.
struct Toolkit {
    kit::LiveList<Window> window_list;  ///< drawing order, last on top, desktop first
    WindowRef desktop;  ///< the unframed window behind all others, parent of gadgets made without one
    int activate_request = 0;       ///< handle of the window clicked last
    int activation_enabled = 1;     ///< 0 while a modal requester runs
    int pressed_gadget = 0;         ///< handle of the gadget the left button last went down on
    int color_pressed = 0;          ///< the same, kept apart for colour buttons
    int mouse_free = 1;             ///< 0 while a button-like gadget holds the press
    int window_dragged = 0;  ///< 1 while a window is dragged by its title
    int popup_open = 0;             ///< a combo box list is dropped down
    int menu_open = 0;              ///< a menu of the menu bar is open
    int keep_below_menu_bar = 0;    ///< the menu bar exists: dragged windows stay at y >= 20
    int gui_sound = 1;  ///< 0 silences the toolkit's sounds
    kit::ImageRef desktop_picture;  ///< the picture set_desktop_picture made, or none
    float tooltip_alpha = 0.0f;  ///< the fade of the tooltip shown, 0 to 1
    int cursor_kind = 10;  ///< the pointer gui_frame draws (orbel::pointer)
    AppHooks hooks;  ///< the application's hooks (gui_start)

    /// Combo boxes and the one drop-down list that may be open (its box and screen rectangle).
    kit::LiveList<ComboBox> combo_list;
    std::weak_ptr<ComboBox> popup_combo;  ///< the box whose list is open
    /// @{
    /// The open list's screen rectangle.
    int popup_x = 0, popup_y = 0, popup_w = 0, popup_h = 0;
    /// @}
    int popup_click_taken = 0;  ///< a left click closed a combo list this frame: nothing else takes it
    /// The menu bar: every menu and sub-menu in creation order, the bar picture, the next title's x.
    kit::LiveList<Menu> menu_list;
    kit::ImageRef menu_bar_picture;  ///< the bar behind the menu titles
    int bar_next_x = 0;  ///< x of the next menu title
    int keyboard_list = 0;  ///< handle of the list box clicked last: it takes the arrow keys
    int editing_field = 0;  ///< handle of the text field being edited: it alone reads typed keys

    int last_handle = 0;  ///< the handle given last
};

/// The toolkit's state.
Toolkit& toolkit();
/// True while a combo list or a menu is open (or a click just closed a list): windows and gadgets
/// then ignore the mouse.
inline bool mouse_taken_by_popup() {
    const Toolkit& tk = toolkit();
    return tk.popup_open || tk.menu_open || tk.popup_click_taken;
}
/// The Esc presses since the last call that are the application's own: a press that closes an
/// open combo list or menu is the toolkit's, and a requester takes the presses made while it
/// runs. A program with an Esc rule of its own (quit, leave a screen) reads the key with this
/// instead of kit::key_hit, at any point of its frame, so that one press does one thing.
int app_escape_hits();
/// A fresh identity for a new gadget.
int next_handle();

/// Starts the toolkit on the open screen: hides the system pointer, registers the skin, loads the
/// fonts and the pointers of the set (1 or 2), makes the desktop. Sound 0 silences every click.
/// The hooks stay across gui_stop, so a restart without them keeps the application's.
void gui_start(int pointer_set, int sound);
/// The same, with the application's hooks for the toolkit's own frame loops.
void gui_start(int pointer_set, int sound, AppHooks hooks);
/// Frees every window and the fonts; gui_start may run again afterwards.
void gui_stop();

}  // namespace orbel
