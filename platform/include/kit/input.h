/// @file
/// Polled keyboard and mouse. Keys are Windows virtual-key numbers (1-255).
#pragma once

namespace kit {

/// Virtual-key numbers the system uses by name; letters and main-keyboard digits are their ASCII
/// capitals ('A'..'Z', '0'..'9').
namespace vk {
/// @{
/// The key of that name (Windows virtual-key number).
inline constexpr int backspace = 8, tab = 9, enter = 13, shift = 16, control = 17, alt = 18, pause = 19;
inline constexpr int caps_lock = 20, escape = 27, space = 32, page_up = 33, page_down = 34, end = 35;
inline constexpr int home = 36, left = 37, up = 38, right = 39, down = 40, insert = 45, del = 46;
inline constexpr int numpad0 = 96, numpad_multiply = 106, numpad_add = 107, numpad_subtract = 109;
inline constexpr int numpad_decimal = 110, numpad_divide = 111, f1 = 112;
inline constexpr int left_shift = 160, right_shift = 161, left_control = 162, right_control = 163;
inline constexpr int left_alt = 164, right_alt = 165;
inline constexpr int semicolon = 186, equals = 187, comma = 188, minus = 189, period = 190, slash = 191;
inline constexpr int grave = 192, left_bracket = 219, backslash = 220, right_bracket = 221, apostrophe = 222;
/// @}
}  // namespace vk

int key_hit(int key);    ///< presses since the last query of that key
bool key_down(int key);  ///< held now
char32_t get_char();     ///< next typed Unicode code point, or 0
void flush_keys();       ///< forgets pending presses and characters (held keys stay held)

/// @{
int mouse_x();  ///< pointer in back-buffer pixels
int mouse_y();
/// @}
int mouse_z();  ///< wheel position
int mouse_hit(int button);    ///< 1 left, 2 right, 3 middle: clicks since the last query
bool mouse_down(int button);  ///< held now
void move_mouse(int x, int y);  ///< puts the pointer at (x, y) in back-buffer pixels
void flush_mouse();  ///< forgets pending clicks (held buttons stay held)

/// The game pad: the first game controller connected (plugged in or out while the program runs).
/// Buttons are named by place (a is the south button); the left stick pushed past half way and a
/// trigger pulled past half way also read as buttons, so that steering and firing need no axes.
namespace pad {
/// @{
/// A button of the pad (button_count: how many there are).
inline constexpr int a = 0, b = 1, x = 2, y = 3, back = 4, guide = 5, start = 6, left_stick = 7;
inline constexpr int right_stick = 8, left_shoulder = 9, right_shoulder = 10;
inline constexpr int dpad_up = 11, dpad_down = 12, dpad_left = 13, dpad_right = 14;
inline constexpr int stick_up = 15, stick_down = 16, stick_left = 17, stick_right = 18;
inline constexpr int left_trigger = 19, right_trigger = 20;
inline constexpr int button_count = 21;
/// @}
/// @{
/// Axes: sticks -1..1 (y grows downwards), triggers 0..1 (axis_count: how many there are).
inline constexpr int left_x = 0, left_y = 1, right_x = 2, right_y = 3, trigger_left = 4, trigger_right = 5;
inline constexpr int axis_count = 6;
/// @}
}  // namespace pad

/// A game controller is plugged in.
bool pad_connected();
int pad_hit(int button);    ///< presses since the last query of that button (flush_keys forgets them)
bool pad_down(int button);  ///< held now
/// The axis now (kit::pad axes); 0 without a pad.
float pad_axis(int axis);
/// While on, the pad drives the pointer: the left stick moves it, A is the left mouse button and
/// B or Start the Esc key. Off by default; a program turns it on where it shows menus.
void set_pad_pointer(bool on);

/// A close request from the system since the program started: the window closed, SIGTERM or
/// SIGINT (on Windows Ctrl+C, Ctrl+Break or the console closing). Signals count from
/// init_platform on; the event pump (flip_frame, delay_ms) takes them in.
bool close_requested();

}  // namespace kit
