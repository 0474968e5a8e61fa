/*
 * Draws the tooltip box and its text beside the pointer, one fade step further on each call, with
 * the alpha kept in the toolkit between calls.
 */
#include <algorithm>

#include "orbel/draw_helpers.h"
#include "orbel/gadget.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"

namespace orbel {

void draw_tooltip(std::string_view text, float fade_step) {
    const Fonts& f = fonts();
    // gui_stop resets this font, so there may be none to measure or draw with.
    if (!f.text_font) return;
    kit::set_font(f.text_font);
    const int w = kit::text_width(text) + 10;
    const int h = f.line_height + 2;
    Toolkit& tk = toolkit();
    // From 0 with a step of 0.25, the fourth call reaches 1 and later calls stay there.
    tk.tooltip_alpha = std::min(tk.tooltip_alpha + fade_step, 1.0f);

    // Beside the pointer, pushed back inside the screen near its right and bottom edges.
    int x = MouseState::x + 20;
    int y = MouseState::y + 20;
    if (x + w > kit::screen_width()) x = kit::screen_width() - w;
    if (y + h > kit::screen_height()) y = kit::screen_height() - h;

    const ColorScheme& s = scheme();
    kit::set_alpha(tk.tooltip_alpha);
    draw_bevel_box(x, y, w, h, s.tooltip_fill, s.tooltip_light, s.tooltip_dark, 1, kit::blend_alpha);
    draw_text_tinted(text, x + 5, y, s.tooltip_text, f.text_font, kit::blend_alpha);
    reset_draw_state();
}

}  // namespace orbel
