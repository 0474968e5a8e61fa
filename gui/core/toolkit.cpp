// The toolkit's state, start and stop.
#include "orbel/toolkit.h"

#include "orbel/menu.h"
#include "orbel/skin.h"
#include "orbel/window.h"

namespace orbel {

Toolkit& toolkit() {
    static Toolkit state;
    return state;
}

int next_handle() {
    Toolkit& tk = toolkit();
    if (++tk.last_handle <= 0) tk.last_handle = 1;  // never 0, even after wrapping
    return tk.last_handle;
}

void gui_start(int pointer_set, int sound) {
    kit::show_system_pointer(false);  // the toolkit draws its own pointer
    load_skin(pointer_set);

    Fonts& f = fonts();
    f.mono_font = kit::load_font(mono_font_url, 13, kit::font_smooth);
    f.text_font = kit::load_font(text_font_url, 13, kit::font_bold | kit::font_smooth);
    kit::set_font(f.text_font);
    f.line_height = kit::text_height();

    Toolkit& tk = toolkit();
    tk.desktop = Window::create("", 0, 0, kit::screen_width(), kit::screen_height(), 0, 0, 0,
                                window_style::desktop);
    tk.gui_sound = sound;
    fit_menu_bar_to_screen();
}

void gui_start(int pointer_set, int sound, AppHooks hooks) {
    toolkit().hooks = std::move(hooks);
    gui_start(pointer_set, sound);
}

void gui_stop() {
    Toolkit& tk = toolkit();
    clear_desktop_picture();
    tk.window_list.for_each([](const WindowRef& window) { window->free(); });
    tk.desktop.reset();
    // The application's menus stay with it; gui_start fits the bar to the next screen.
    close_menus(1);
    Fonts& f = fonts();
    f.mono_font.reset();
    f.text_font.reset();
}

Fonts& fonts() {
    static Fonts loaded;
    return loaded;
}

}  // namespace orbel
