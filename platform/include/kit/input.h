// Polled keyboard and mouse. Keys are Windows virtual-key numbers (1-255).
#pragma once

namespace kit {

// Virtual-key numbers the system uses by name; letters and main-keyboard digits are their ASCII
// capitals ('A'..'Z', '0'..'9').
namespace vk {
inline constexpr int backspace = 8, tab = 9, enter = 13, shift = 16, control = 17, alt = 18, pause = 19;
inline constexpr int caps_lock = 20, escape = 27, space = 32, page_up = 33, page_down = 34, end = 35;
inline constexpr int home = 36, left = 37, up = 38, right = 39, down = 40, insert = 45, del = 46;
inline constexpr int numpad0 = 96, numpad_multiply = 106, numpad_add = 107, numpad_subtract = 109;
inline constexpr int numpad_decimal = 110, numpad_divide = 111, f1 = 112;
inline constexpr int left_shift = 160, right_shift = 161, left_control = 162, right_control = 163;
inline constexpr int left_alt = 164, right_alt = 165;
inline constexpr int semicolon = 186, equals = 187, comma = 188, minus = 189, period = 190, slash = 191;
inline constexpr int grave = 192, left_bracket = 219, backslash = 220, right_bracket = 221, apostrophe = 222;
}  // namespace vk

int key_hit(int key);    // presses since the last query of that key
bool key_down(int key);  // held now
char32_t get_char();     // next typed Unicode code point, or 0
void flush_keys();       // forgets pending presses and characters (held keys stay held)

int mouse_x();  // pointer in back-buffer pixels
int mouse_y();
int mouse_z();  // wheel position
int mouse_hit(int button);    // 1 left, 2 right, 3 middle: clicks since the last query
bool mouse_down(int button);  // held now
void move_mouse(int x, int y);
void flush_mouse();  // forgets pending clicks (held buttons stay held)

// A close request from the system (window close, SIGTERM) since the program started.
bool close_requested();

}  // namespace kit
