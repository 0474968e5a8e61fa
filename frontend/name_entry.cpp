/*
 * Builds the name window once and then edits shell().player_name in place, one call of
 * edit_player_name per frame. The window's keys pair each button with a keyboard key and the text
 * it appends, so clicks and key hits take the same path. Each frame handles back, clear and Ok
 * before the appending keys, then copies the result to the label.
 */
#include "frontend/name_entry.h"

#include <algorithm>

#include "frontend/main_menu.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/utf8.h"
#include "orbel/skin.h"
#include "shell/shell_state.h"

namespace quorvane {
namespace {

constexpr std::size_t max_name_length = 15;

// One entry of the keyboard table; build_name_window makes a button from it and copies the key and
// text into a NameKey.
struct KeyCap {
    const char* caption;
    int virtual_key;
    const char* appends;
};

// Rows of ten keys, 50 pixels apart from x 10, at y 50, 80, 110 and 140.
constexpr KeyCap key_rows[4][10] = {
    {{"A", 'A', "A"}, {"B", 'B', "B"}, {"C", 'C', "C"}, {"D", 'D', "D"}, {"E", 'E', "E"},
     {"F", 'F', "F"}, {"G", 'G', "G"}, {"H", 'H', "H"}, {"I", 'I', "I"}, {"J", 'J', "J"}},
    {{"K", 'K', "K"}, {"L", 'L', "L"}, {"M", 'M', "M"}, {"N", 'N', "N"}, {"O", 'O', "O"},
     {"P", 'P', "P"}, {"Q", 'Q', "Q"}, {"R", 'R', "R"}, {"S", 'S', "S"}, {"T", 'T', "T"}},
    {{"U", 'U', "U"}, {"V", 'V', "V"}, {"W", 'W', "W"}, {"X", 'X', "X"}, {"Y", 'Y', "Y"},
     {"Z", 'Z', "Z"}, {"[", kit::vk::left_bracket, "["}, {"]", kit::vk::right_bracket, "]"},
     {"-", kit::vk::numpad_subtract, "-"}, {"+", kit::vk::numpad_add, "+"}},
    {{"0", '0', "0"}, {"1", '1', "1"}, {"2", '2', "2"}, {"3", '3', "3"}, {"4", '4', "4"},
     {"5", '5', "5"}, {"6", '6', "6"}, {"7", '7', "7"}, {"8", '8', "8"}, {"9", '9', "9"}},
};

// A button counts when it was clicked, or else when its key was hit.
bool pressed(orbel::ButtonBase& button, int virtual_key) { return button.clicked() || kit::key_hit(virtual_key) != 0; }

// Counts characters rather than bytes, so an accented letter uses up one place of the limit.
std::size_t length_of(const std::string& utf8) { return kit::decode_utf8(utf8).size(); }

}  // namespace

NameWindow& name_window() {
    static NameWindow window;
    return window;
}

void build_name_window() {
    NameWindow& w = name_window();
    const int width = 510, height = 300;
    w.window = orbel::Window::create("Enter your name", kit::screen_width() / 2 - width / 2,
                                     kit::screen_height() / 2 - 150, width, height, 0, 0, 0,
                                     orbel::window_style::framed);
    w.ok = orbel::Button::create(w.window, "Ok", 10, height - 55, 85);
    w.name = orbel::Label::create(w.window, shell().player_name, width / 2, 15, orbel::align::centre,
                                  orbel::scheme().yellow);
    // Emptied first because the rotation below relies on fixed positions counted from the start.
    w.keys.clear();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 10; ++column) {
            const KeyCap& cap = key_rows[row][column];
            // Row 2, column 3 is "X", placed at x 10 + 150 = 160 and y 50 + 60 = 110.
            w.keys.push_back({orbel::Button::create(w.window, cap.caption, 10 + 50 * column, 50 + 30 * row, 40),
                              cap.virtual_key, cap.appends});
        }
    }
    w.clear = orbel::Button::create(w.window, "CLR", 10, 170, 40);
    // The space bar appends an underscore, which percent_encode_name passes through as it is.
    // Pushed last, it has index 40, just past the range that is rotated.
    w.keys.push_back({orbel::Button::create(w.window, "SPACE", 60, 170, 390), kit::vk::space, "_"});
    w.back = orbel::Button::create(w.window, "<-", 460, 170, 40);
    // Test order: letters, digits, then "[", "]", "-", "+" and the space bar.
    std::rotate(w.keys.begin() + 26, w.keys.begin() + 30, w.keys.begin() + 40);
    w.window->hidden = 1;
}

void edit_player_name() {
    NameWindow& w = name_window();
    std::string& name = shell().player_name;
    if (pressed(*w.back, kit::vk::backspace)) {
        // Decoded first so that a whole character goes, not just the last byte of a longer UTF-8
        // sequence.
        std::u32string characters = kit::decode_utf8(name);
        if (!characters.empty()) characters.pop_back();
        name = kit::encode_utf8(characters);
        kit::flush_keys();
    }
    if (pressed(*w.clear, kit::vk::del)) {
        name.clear();
        kit::flush_keys();
    }
    // Hiding does not end the call: keys hit in this same frame still reach the name.
    if (pressed(*w.ok, kit::vk::enter)) hide_window(*w.window);
    // The length is tested once: keys hit in the same frame are all appended.
    if (length_of(name) < max_name_length) {
        for (NameKey& key : w.keys) {
            if (pressed(*key.button, key.virtual_key)) name += key.text;
        }
    }
    // Set after all the edits, so the label shows this frame's name.
    w.name->text = name;
}

}  // namespace quorvane
