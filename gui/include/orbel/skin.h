// The built-in skin: its embedded files, colour scheme, fonts and animated pointers.
//
// The toolkit registers its files itself when it starts, from the files embedded into the
// executable under the names "ORB_Graphics/...", "glint.fon", "arial.ttf", "Button_Click.wav"
// and "Message_Alert.wav" (the CMake function orbel_embed_skin does that for a target; an
// application that embeds the whole asset folder has them already).
#pragma once

#include <string>
#include <string_view>

#include "kit/graphics.h"
#include "orbel/countdown.h"
#include "orbel/rgb.h"

namespace orbel {

// Urls of the skin's files: pictures by their stem ("Button_left_hi").
std::string skin_picture(std::string_view stem);
// The icon of list, combo and menu entries given none of their own.
const std::string& default_item_icon_url();
inline const std::string logo_url = "incbin::./ORB_Graphics/OrbelLogo.png";
inline const std::string mono_font_url = "incbin::glint.fon";
inline const std::string text_font_url = "incbin::arial.ttf";
inline const std::string click_sound_url = "incbin::Button_Click.wav";
inline const std::string alert_sound_url = "incbin::Message_Alert.wav";

// Registers the skin pictures, the logo and the fonts under their url names, then the colour
// scheme, the sounds and the set's three pointers.
void load_skin(int pointer_set);
void register_gui_sounds();

struct ColorScheme {
    RgbRef white, black, yellow;
    RgbRef window_bevel_light, window_bevel_dark, window_title_active, window_title_inactive;
    RgbRef button_caption, image_button_bevel_light, image_button_bevel_dark;
    RgbRef input_text, input_caret, input_bevel_light, input_bevel_dark;
    RgbRef progress_bevel_light, progress_bevel_dark, progress_text;
    RgbRef picture_bevel_light, picture_bevel_dark;
    RgbRef group_text, group_line_light, group_line_dark;
    RgbRef list_text, list_bevel_light, list_bevel_dark, list_selected_fill, list_separator;
    RgbRef tab_text, tab_bevel_light, tab_bevel_dark;
    RgbRef slider_text, slider_knob_fill, slider_knob_light, slider_knob_dark, slider_bevel_light, slider_bevel_dark;
    RgbRef combo_text, combo_bevel_light, combo_bevel_dark, combo_list_text;
    RgbRef tooltip_text, tooltip_fill, tooltip_light, tooltip_dark;
    RgbRef menu_text, menu_panel_fill, menu_panel_light, menu_panel_dark, menu_left_strip, menu_separator;
    RgbRef menu_highlight_fill, menu_highlight_edge;
    RgbRef color_button_bevel_light, color_button_bevel_dark;
    RgbRef requester_text;
};
ColorScheme& scheme();
// (Re)creates every entry, each its own object.
void init_color_scheme();

struct Fonts {
    kit::FontRef mono_font;  // the input field's
    kit::FontRef text_font;  // every other text
    int line_height = 0;     // text_height of text_font
};
Fonts& fonts();

// Pointer kinds.
namespace pointer {
inline constexpr int normal = 10, help = 20, busy = 30;
}

struct MouseCursor {
    kit::ImageRef image;
    int cell_width = 0, cell_height = 0;
    int first_frame = 0;
    int frame_count = 0;
    int frame = 0;
    int frame_delay_ms = 50;
    CountdownRef frame_timer;

    // kind 10, 20 or 30 of pointer set 1 or 2.
    static MouseCursor create(int kind, int pointer_set);
};

struct Pointers {
    MouseCursor normal, help, busy;
};
Pointers& pointers();
// Replaces the three pointers with those of set 1 or 2.
void load_pointers(int pointer_set);

// Draws the pointer of the kind at the mouse position, stepping its animation; other kinds draw
// nothing.
void draw_pointer(int kind);

}  // namespace orbel
