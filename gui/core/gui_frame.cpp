// The toolkit frame and the desktop picture drawn first in it.
#include "core/escape_key.h"
#include "orbel/combo_box.h"
#include "orbel/draw_helpers.h"
#include "orbel/gadget.h"
#include "orbel/menu.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"

namespace orbel {

void gui_frame() {
    Toolkit& tk = toolkit();
    if (tk.desktop_picture) draw_image_tinted(tk.desktop_picture, 0, 0, scheme().white, 0, kit::blend_solid);
    MouseState::update();
    // Whatever held the press (a gadget since hidden, disabled or freed included) lets go of it
    // once the button is up, so windows can be dragged again.
    if (!MouseState::left_down) tk.mouse_free = 1;
    // Esc closes an open combo list or menu before anything is drawn.
    take_escape_for_popups();

    // Each window once per frame in the order the frame began with: one activated during the pass
    // moves to the end of the list and is drawn on top from the next frame on; one freed during the
    // pass is skipped.
    for (const WindowRef& window : tk.window_list.snapshot()) {
        if (!window->freed && tk.window_list.contains(window.get())) window->update();
    }
    // The open combo list, then the menu bar and its menus, lie above every window.
    draw_combo_popup();
    draw_menus();

    draw_pointer(tk.cursor_kind);
    kit::set_font(fonts().text_font);
}

void set_desktop_picture(const std::string& url) {
    if (url.empty()) return;
    // A picture that does not decode leaves no desktop picture.
    const kit::PixmapRef picture = kit::load_pixmap(url);
    const kit::PixmapRef stretched =
        picture ? kit::resize_pixmap(*picture, kit::screen_width(), kit::screen_height()) : nullptr;
    toolkit().desktop_picture = stretched ? kit::load_image(*stretched, kit::image_dynamic) : nullptr;
}

void clear_desktop_picture() { toolkit().desktop_picture.reset(); }

}  // namespace orbel
