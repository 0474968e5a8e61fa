/*
 * Turns an SDL key event's keycode and scancode into a virtual key number, and a sided modifier's
 * number into the one both sides share. Letters follow the keyboard layout where it yields Latin
 * letters; digits, function keys and the table's keys go by physical position. Both functions are
 * stateless and return 0 when they have no number to give.
 */
#include "sdl/keymap.h"

#include "kit/input.h"

namespace kit::detail {
namespace {
struct ScancodeKey {
    SDL_Scancode scancode;
    int vk;
};

// Searched by scancode, so each scancode needs just one row, while numbers may repeat: Return and
// keypad Enter both give vk::enter. Letters, top-row digits and F1 to F12 are computed in
// virtual_key() instead.
constexpr ScancodeKey scancode_keys[] = {
    {SDL_SCANCODE_BACKSPACE, vk::backspace}, {SDL_SCANCODE_TAB, vk::tab}, {SDL_SCANCODE_RETURN, vk::enter},
    {SDL_SCANCODE_KP_ENTER, vk::enter}, {SDL_SCANCODE_PAUSE, vk::pause}, {SDL_SCANCODE_CAPSLOCK, vk::caps_lock},
    {SDL_SCANCODE_ESCAPE, vk::escape}, {SDL_SCANCODE_SPACE, vk::space}, {SDL_SCANCODE_PAGEUP, vk::page_up},
    {SDL_SCANCODE_PAGEDOWN, vk::page_down}, {SDL_SCANCODE_END, vk::end}, {SDL_SCANCODE_HOME, vk::home},
    {SDL_SCANCODE_LEFT, vk::left}, {SDL_SCANCODE_UP, vk::up}, {SDL_SCANCODE_RIGHT, vk::right},
    {SDL_SCANCODE_DOWN, vk::down}, {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_INSERT, vk::insert},
    {SDL_SCANCODE_DELETE, vk::del}, {SDL_SCANCODE_LGUI, 91}, {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93}, {SDL_SCANCODE_KP_0, vk::numpad0}, {SDL_SCANCODE_KP_1, vk::numpad0 + 1},
    {SDL_SCANCODE_KP_2, vk::numpad0 + 2}, {SDL_SCANCODE_KP_3, vk::numpad0 + 3}, {SDL_SCANCODE_KP_4, vk::numpad0 + 4},
    {SDL_SCANCODE_KP_5, vk::numpad0 + 5}, {SDL_SCANCODE_KP_6, vk::numpad0 + 6}, {SDL_SCANCODE_KP_7, vk::numpad0 + 7},
    {SDL_SCANCODE_KP_8, vk::numpad0 + 8}, {SDL_SCANCODE_KP_9, vk::numpad0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, vk::numpad_multiply}, {SDL_SCANCODE_KP_PLUS, vk::numpad_add},
    {SDL_SCANCODE_KP_MINUS, vk::numpad_subtract}, {SDL_SCANCODE_KP_PERIOD, vk::numpad_decimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::numpad_divide}, {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_LSHIFT, vk::left_shift}, {SDL_SCANCODE_RSHIFT, vk::right_shift},
    {SDL_SCANCODE_LCTRL, vk::left_control}, {SDL_SCANCODE_RCTRL, vk::right_control},
    {SDL_SCANCODE_LALT, vk::left_alt}, {SDL_SCANCODE_RALT, vk::right_alt}, {SDL_SCANCODE_SEMICOLON, vk::semicolon},
    {SDL_SCANCODE_EQUALS, vk::equals}, {SDL_SCANCODE_COMMA, vk::comma}, {SDL_SCANCODE_MINUS, vk::minus},
    {SDL_SCANCODE_PERIOD, vk::period}, {SDL_SCANCODE_SLASH, vk::slash}, {SDL_SCANCODE_GRAVE, vk::grave},
    {SDL_SCANCODE_LEFTBRACKET, vk::left_bracket}, {SDL_SCANCODE_BACKSLASH, vk::backslash},
    {SDL_SCANCODE_RIGHTBRACKET, vk::right_bracket}, {SDL_SCANCODE_APOSTROPHE, vk::apostrophe},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};
}  // namespace

int virtual_key(SDL_Keycode key, SDL_Scancode scancode) {
    // The keycode comes first so that letters follow the layout: on AZERTY the key at
    // SDL_SCANCODE_Q yields SDLK_a and gives 'A', not 'Q'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    // Printable ASCII is excluded so that a letter position where the layout puts punctuation
    // isn't reported as a letter.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && !(key >= 32 && key < 127)) {
        return 'A' + (scancode - SDL_SCANCODE_A);  // a letter key of a layout without Latin letters
    }
    // SDL orders these scancodes 1 to 9, then 0, so 0 needs its own test. SDL_SCANCODE_3 gives '1'
    // + 2, which is '3', even on layouts whose top row types symbols.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return vk::f1 + (scancode - SDL_SCANCODE_F1);
    for (const auto& entry : scancode_keys) {
        if (entry.scancode == scancode) return entry.vk;
    }
    return 0;
}

// virtual_key() yields only the sided modifiers, so the shared number takes this second lookup.
// Any other key, including vk::shift itself, gives 0.
int generic_modifier(int virtual_key_number) {
    switch (virtual_key_number) {
        case vk::left_shift:
        case vk::right_shift: return vk::shift;
        case vk::left_control:
        case vk::right_control: return vk::control;
        case vk::left_alt:
        case vk::right_alt: return vk::alt;
        default: return 0;
    }
}

}  // namespace kit::detail
