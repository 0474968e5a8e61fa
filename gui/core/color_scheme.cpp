/*
 * Supplies the one set of colours that the gadgets share. scheme() hands out the same object to
 * every caller, and init_color_scheme() fills it in. That call has to come before anything draws
 * with these colours, because scheme() alone gives only a default-built set.
 */
#include "orbel/skin.h"

namespace orbel {

ColorScheme& scheme() {
    // Built on the first call and returned by reference, so a colour assigned through it is seen
    // by later callers.
    static ColorScheme colours;
    return colours;
}

void init_color_scheme() {
    // These are functions, not ready-made colours, so each field gets its own from a separate
    // create call. Sharing one handle would let a change made through one field show up in the
    // others.
    const auto grey = [] { return Rgb::create(77, 77, 77); };
    const auto caption = [] { return Rgb::create(250, 250, 250); };
    const auto orange = [] { return Rgb::create(239, 136, 14); };
    ColorScheme& s = scheme();
    s.white = Rgb::create(255, 255, 255);
    s.black = Rgb::create(0, 0, 0);
    s.yellow = Rgb::create(255, 255, 0);
    // Light and dark edges are the same grey, so raised and sunken bevels look alike, as a plain
    // outline. Giving the two different values brings the relief back.
    s.window_bevel_light = grey();
    s.window_bevel_dark = grey();
    s.window_title_active = caption();
    s.window_title_inactive = Rgb::create(150, 150, 150);
    s.button_caption = caption();
    s.image_button_bevel_light = grey();
    s.image_button_bevel_dark = grey();
    s.input_text = caption();
    s.input_caret = Rgb::create(255, 155, 50);
    s.input_bevel_light = grey();
    s.input_bevel_dark = grey();
    s.progress_bevel_light = grey();
    s.progress_bevel_dark = grey();
    s.progress_text = caption();
    s.picture_bevel_light = grey();
    s.picture_bevel_dark = grey();
    s.group_text = caption();
    s.group_line_light = Rgb::create(28, 28, 28);
    s.group_line_dark = Rgb::create(28, 28, 28);
    s.list_text = caption();
    s.list_bevel_light = grey();
    s.list_bevel_dark = grey();
    s.list_selected_fill = orange();
    s.list_separator = Rgb::create(120, 120, 120);
    s.tab_text = caption();
    s.tab_bevel_light = grey();
    s.tab_bevel_dark = grey();
    s.slider_text = caption();
    s.slider_knob_fill = orange();
    s.slider_knob_light = orange();
    s.slider_knob_dark = orange();
    s.slider_bevel_light = grey();
    s.slider_bevel_dark = grey();
    s.combo_text = caption();
    s.combo_bevel_light = grey();
    s.combo_bevel_dark = grey();
    s.combo_list_text = caption();
    s.tooltip_text = Rgb::create(175, 176, 187);
    s.tooltip_fill = Rgb::create(41, 41, 74);
    s.tooltip_light = Rgb::create(255, 127, 1);
    s.tooltip_dark = Rgb::create(255, 127, 1);
    s.menu_text = caption();
    s.menu_panel_fill = Rgb::create(60, 60, 60);
    s.menu_panel_light = grey();
    s.menu_panel_dark = grey();
    s.menu_left_strip = orange();
    s.menu_separator = Rgb::create(105, 105, 105);
    s.menu_highlight_fill = Rgb::create(209, 106, 4);
    s.menu_highlight_edge = Rgb::create(209, 106, 4);
    s.color_button_bevel_light = grey();
    s.color_button_bevel_dark = grey();
    s.requester_text = caption();
}

}  // namespace orbel
