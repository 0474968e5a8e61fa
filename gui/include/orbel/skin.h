/// @file
/// The built-in skin: its embedded files, colour scheme, fonts and animated pointers.
///
/// The toolkit registers its files itself when it starts, from the files embedded into the
/// executable under the names "ORB_Graphics/...", "glint.fon", "arial.ttf", "Button_Click.wav"
/// and "Message_Alert.wav" (the CMake function orbel_embed_skin does that for a target; an
/// application that embeds the whole asset folder has them already).
#pragma once

#include <string>
#include <string_view>

#include "kit/graphics.h"
#include "orbel/countdown.h"
#include "orbel/rgb.h"

namespace orbel {

/// Urls of the skin's files: pictures by their stem ("Button_left_hi").
std::string skin_picture(std::string_view stem);
/// The icon of list, combo and menu entries given none of their own.
const std::string& default_item_icon_url();
/// The toolkit's logo picture.
inline const std::string logo_url = "incbin::./ORB_Graphics/OrbelLogo.png";
/// The fixed-width font of input fields.
inline const std::string mono_font_url = "incbin::glint.fon";
/// The font of every other text.
inline const std::string text_font_url = "incbin::arial.ttf";
/// The click of buttons and other gadgets.
inline const std::string click_sound_url = "incbin::Button_Click.wav";
/// The sound a message box opens with.
inline const std::string alert_sound_url = "incbin::Message_Alert.wav";

/// Registers the skin pictures, the logo and the fonts under their url names, then the colour
/// scheme, the sounds and the set's three pointers.
void load_skin(int pointer_set);
/// Registers the click and alert sounds under their url names.
void register_gui_sounds();

/// The skin's colours, by the part they paint. Changing one (its Rgb object) changes every
/// gadget that holds it; init_color_scheme puts the defaults back.
struct ColorScheme {
    /// @{
    /// Plain colours.
    RgbRef white, black, yellow;
    /// @}
    /// @{
    /// Window edges, and the title text of the active and the other windows.
    RgbRef window_bevel_light, window_bevel_dark, window_title_active, window_title_inactive;
    /// @}
    /// @{
    /// Button captions (check boxes' too) and image-button bevels.
    RgbRef button_caption, image_button_bevel_light, image_button_bevel_dark;
    /// @}
    /// @{
    /// Input fields.
    RgbRef input_text, input_caret, input_bevel_light, input_bevel_dark;
    /// @}
    /// @{
    /// Progress bars.
    RgbRef progress_bevel_light, progress_bevel_dark, progress_text;
    /// @}
    /// @{
    /// Bevels burnt into pictures.
    RgbRef picture_bevel_light, picture_bevel_dark;
    /// @}
    /// @{
    /// Group boxes.
    RgbRef group_text, group_line_light, group_line_dark;
    /// @}
    /// @{
    /// List boxes.
    RgbRef list_text, list_bevel_light, list_bevel_dark, list_selected_fill, list_separator;
    /// @}
    /// @{
    /// Tab panels.
    RgbRef tab_text, tab_bevel_light, tab_bevel_dark;
    /// @}
    /// @{
    /// Sliders.
    RgbRef slider_text, slider_knob_fill, slider_knob_light, slider_knob_dark, slider_bevel_light, slider_bevel_dark;
    /// @}
    /// @{
    /// Combo boxes and their open lists.
    RgbRef combo_text, combo_bevel_light, combo_bevel_dark, combo_list_text;
    /// @}
    /// @{
    /// Tooltips.
    RgbRef tooltip_text, tooltip_fill, tooltip_light, tooltip_dark;
    /// @}
    /// @{
    /// Menus.
    RgbRef menu_text, menu_panel_fill, menu_panel_light, menu_panel_dark, menu_left_strip, menu_separator;
    /// @}
    /// @{
    /// The item under the pointer.
    RgbRef menu_highlight_fill, menu_highlight_edge;
    /// @}
    /// @{
    /// Colour buttons.
    RgbRef color_button_bevel_light, color_button_bevel_dark;
    /// @}
    RgbRef requester_text;  ///< texts of message boxes and requesters
};
/// The colour scheme in use.
ColorScheme& scheme();
/// (Re)creates every entry, each its own object.
void init_color_scheme();

/// The toolkit's fonts, loaded by gui_start (13 pixels, smoothed) and freed by gui_stop.
struct Fonts {
    kit::FontRef mono_font;  ///< the input field's
    kit::FontRef text_font;  ///< every other text
    int line_height = 0;     ///< text_height of text_font
};
/// The fonts in use.
Fonts& fonts();

// Pointer kinds.
/// The pointer kinds; Toolkit::cursor_kind picks the one gui_frame draws.
namespace pointer {
/// @{
/// The arrow, the help pointer, the busy pointer.
inline constexpr int normal = 10, help = 20, busy = 30;
/// @}
}

/// An animated pointer drawn by the toolkit (the system pointer is hidden).
struct MouseCursor {
    kit::ImageRef image;  ///< the animation cells
    /// @{
    /// Size of one cell.
    int cell_width = 0, cell_height = 0;
    /// @}
    int first_frame = 0;  ///< first cell of the animation
    int frame_count = 0;  ///< cells in the animation
    int frame = 0;  ///< the cell shown
    int frame_delay_ms = 50;  ///< milliseconds per cell
    CountdownRef frame_timer;  ///< runs out when the next cell is due

    /// kind 10, 20 or 30 of pointer set 1 or 2.
    static MouseCursor create(int kind, int pointer_set);
};

/// The three pointers of the set in use.
struct Pointers {
    /// @{
    /// One per pointer kind.
    MouseCursor normal, help, busy;
    /// @}
};
/// The pointers in use.
Pointers& pointers();
/// Replaces the three pointers with those of set 1 or 2.
void load_pointers(int pointer_set);

/// Draws the pointer of the kind at the mouse position, stepping its animation; other kinds draw
/// nothing.
void draw_pointer(int kind);

}  // namespace orbel
