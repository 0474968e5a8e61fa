#include "orbel/input_field.h"

#include <algorithm>
#include <string_view>

#include "kit/audio.h"
#include "kit/input.h"
#include "kit/utf8.h"
#include "orbel/clipboard.h"
#include "orbel/draw_helpers.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int key_interval_ms = 90;

constexpr std::u32string_view accepted_characters =
    U" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890!?./:;*%$()&'+-*#@="
    U"\u00E7\u00E0\u00E9\u00E8\u00EA\u00E2\u00FB\u00EE\u00F4\u00EB\u00E4\u00FF\u00FC\"";

// Named keys in the order they are checked.
constexpr std::pair<int, const char*> named_keys[] = {
    {kit::vk::escape, "KEY_ESCAPE"}, {kit::vk::page_up, "KEY_PAGEUP"}, {kit::vk::page_down, "KEY_PAGEDOWN"},
    {kit::vk::right, "KEY_RIGHT"},   {kit::vk::left, "KEY_LEFT"},      {kit::vk::home, "KEY_HOME"},
    {kit::vk::end, "KEY_END"},       {kit::vk::enter, "KEY_ENTER"},    {kit::vk::del, "KEY_DELETE"},
    {kit::vk::backspace, "KEY_BACKSPACE"},
};

bool is_editing_key(int key) {
    using namespace kit::vk;
    return key == right || key == left || key == home || key == end || key == del || key == backspace;
}

}  // namespace

std::shared_ptr<InputField> InputField::create(const GadgetRef& parent, std::string text, int x, int y,
                                               int visible_chars, int max_length) {
    const std::shared_ptr<InputField> field(new InputField());
    kit::set_font(fonts().mono_font);
    const int char_width = kit::text_width("0");
    const GadgetRef container =
        field->place(parent, x, y, visible_chars * char_width + 5, fonts().line_height + 1);
    field->sound = kit::load_sound(click_sound_url, 0);
    field->visible_chars = visible_chars;
    field->char_width = char_width;
    field->max_length = max_length;
    field->key_timer = Countdown::create(key_interval_ms);
    const ColorScheme& s = scheme();
    const auto light = Rgb::to_argb(s.input_bevel_light);
    const auto dark = Rgb::to_argb(s.input_bevel_dark);
    field->unfocused_picture = make_bevel_image(skin_picture("Input_Unselect"), field->width, field->height, light,
                                                dark, 2);
    field->focused_picture = make_bevel_image(skin_picture("Input_Select"), field->width, field->height, light,
                                              dark, 2);
    field->blend = kit::blend_alpha;
    field->text = std::move(text);
    attach(container, field);
    return field;
}

bool InputField::accepts(char32_t character) { return accepted_characters.find(character) != std::u32string_view::npos; }

std::string InputField::read_key() {
    for (const auto& [key, name] : named_keys) {
        // A tap of an editing key that began and ended between two reads still counts once;
        // the other keys' presses belong to whoever else reads them (Esc to the application).
        const bool tapped = is_editing_key(key) && kit::key_hit(key) > 0;
        if (kit::key_down(key) || tapped) return name;
    }
    // Everything typed since the last read, so quick typing or a slow frame loses nothing.
    std::string typed;
    for (char32_t character = kit::get_char(); character != 0; character = kit::get_char())
        if (accepts(character)) kit::append_utf8(typed, character);
    return typed;
}

int InputField::length() const { return static_cast<int>(kit::decode_utf8(text).size()); }

void InputField::run_frame(Gadget& container, int sx, int sy) {
    kit::set_viewport(sx, sy, width, height);  // ended by the reset at the end of the update
    // Focus follows clicks in the active window (a disabled field too, which edits nothing).
    if (!container.disabled) {
        const bool over = MouseState::over(sx, sy, width, height, false);
        if (!mouse_taken_by_popup() && over && MouseState::left_hit) take_focus(sx);
        if ((MouseState::left_hit && !over) || kit::key_hit(kit::vk::enter) != 0) stop_editing();
    }
    // Only one field edits at a time: another that took the focus (while this one's window was
    // hidden, say) ends this one's editing.
    Toolkit& tk = toolkit();
    if (state == 1 && tk.editing_field != handle) {
        if (tk.editing_field == 0) {
            tk.editing_field = handle;
        } else {
            state = 0;
        }
    }
    scroll_to_cursor();

    const bool editing = state == 1 && !disabled;
    if (editing) {
        play_click_once();
        std::string key;
        if (key_timer->expired()) {
            key = read_key();
            key_timer = Countdown::create(key_interval_ms);
        }
        act_on(key);
        use_clipboard();
    }
    if (editing && state == 1) {
        draw_image_tinted(focused_picture, sx, sy, color, 0, blend);
        Rgb::apply(scheme().input_caret);
        kit::draw_rect(static_cast<float>(sx + 2 + cursor_px), static_cast<float>(sy + 2), 2.0f,
                       static_cast<float>(height - 4));
    } else {
        draw_image_tinted(unfocused_picture, sx, sy, color, 0, blend);
        sound_played = 0;
    }
    const std::u32string characters = kit::decode_utf8(text);
    const std::size_t first = std::min(static_cast<std::size_t>(std::max(scroll, 0)), characters.size());
    const std::string shown = kit::encode_utf8(std::u32string_view(characters).substr(first, visible_chars));
    draw_text_tinted(shown, sx + 2, sy + 2, scheme().input_text, fonts().mono_font, blend);
    if (state == 0 && tk.editing_field == handle) tk.editing_field = 0;
}

void InputField::while_hidden() {
    if (state == 1) stop_editing();
    if (toolkit().editing_field == handle) toolkit().editing_field = 0;
}

void InputField::stop_editing() {
    state = 0;
    scroll = 0;
}

// The caret goes to the character boundary nearest left of the press, counted from the first
// visible character, and no further than the end of the text.
void InputField::take_focus(int sx) {
    if (state == 0) kit::flush_keys();  // what was typed before editing began is not for this field
    state = 1;
    toolkit().editing_field = handle;
    const int column = std::max(MouseState::press_x - sx, 0) / char_width;
    cursor = std::min(scroll + column, length());
    cursor_px = (cursor - scroll) * char_width;
}

void InputField::scroll_to_cursor() {
    if (cursor_px >= visible_chars * char_width) {
        scroll = cursor - visible_chars;
    } else if (cursor_px <= 0) {
        scroll = std::max(cursor, 0);
    }
}

void InputField::act_on(const std::string& key) {
    const int len = length();
    const int right_edge = visible_chars * char_width;
    if (key.empty() || key == "KEY_PAGEUP" || key == "KEY_PAGEDOWN") return;
    if (key == "KEY_ENTER" || key == "KEY_ESCAPE") {
        state = 0;
    } else if (key == "KEY_HOME") {
        cursor_px = cursor = scroll = 0;
    } else if (key == "KEY_END") {
        cursor_px = len >= visible_chars ? right_edge : len * char_width;
        cursor = len;
    } else if (key == "KEY_BACKSPACE") {
        if (--cursor < 0) {
            cursor = cursor_px = 0;
        } else {
            // At the left edge the text scrolls instead of the caret leaving the field.
            cursor_px = std::max(cursor_px - char_width, 0);
            text = remove_chars(text, cursor, 1);
        }
    } else if (key == "KEY_LEFT") {
        if (--cursor < 0) {
            cursor = cursor_px = 0;
        } else {
            cursor_px = cursor_px <= 0 ? 0 : cursor_px - char_width;
        }
    } else if (key == "KEY_RIGHT") {
        if (++cursor > len) {
            cursor = len;
            if (len < visible_chars) cursor_px = len * char_width;
        } else {
            cursor_px = cursor_px >= right_edge ? right_edge : cursor_px + char_width;
        }
    } else if (key == "KEY_DELETE") {
        text = remove_chars(text, cursor, 1);
    } else {
        insert_at_cursor(kit::decode_utf8(key));
    }
}

void InputField::use_clipboard() {
    // Read every frame while editing, so presses made before do not count.
    const int copies = kit::key_hit('C'), cuts = kit::key_hit('X'), pastes = kit::key_hit('V');
    // AltGr arrives as Ctrl+Alt on many layouts; its letters are typed characters, not commands.
    if (!kit::key_down(kit::vk::control) || kit::key_down(kit::vk::alt)) return;
    if (copies > 0 || cuts > 0) set_clipboard_text(text);
    if (cuts > 0) {
        text.clear();
        cursor = cursor_px = scroll = 0;
    }
    if (pastes > 0) insert_at_cursor(kit::decode_utf8(clipboard_text()));
}

void InputField::insert_at_cursor(const std::u32string& piece) {
    int len = length();
    for (const char32_t character : piece) {
        if (len >= max_length) return;
        if (!accepts(character)) continue;
        ++len;
        std::string encoded;
        kit::append_utf8(encoded, character);
        ++cursor;
        text = insert_text(text, encoded, cursor - 1);
        cursor_px += char_width;
        cursor = std::min(cursor, max_length);
        cursor_px = std::min(cursor_px, visible_chars * char_width);
    }
}

void InputField::free() {
    if (toolkit().editing_field == handle) toolkit().editing_field = 0;
    unfocused_picture.reset();
    focused_picture.reset();
    Gadget::free();
}

}  // namespace orbel
