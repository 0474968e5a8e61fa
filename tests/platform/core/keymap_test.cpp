/*
 * Checks how SDL keys are translated into virtual key numbers. Each table row passes a keycode and
 * a scancode to `virtual_key` together, because neither is enough alone: letters follow the
 * keycode and the digit row follows the scancode. Sided modifiers keep numbers of their own, and
 * `generic_modifier` takes such a number on to the one shared by both sides.
 */
#include <gtest/gtest.h>

#include "kit/input.h"
#include "sdl/keymap.h"

using kit::detail::generic_modifier;
using kit::detail::virtual_key;

// Different keys may share a number: Return and keypad Enter both give 13. Rows whose keycode and
// scancode disagree show which one decides.
TEST(Keymap, EveryKeyTheSystemUsesMapsToItsVirtualKeyNumber) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        int vk;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_a, SDL_SCANCODE_Q, 65},  // a French layout types 'a' on the Q key
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 49},  // the digit row keeps its numbers on any layout
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 101},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 160},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 163},
    };
    // The scancode's name identifies the failing row, as one keycode can occur in several.
    for (const auto& c : cases) EXPECT_EQ(virtual_key(c.key, c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
}

// Zero means no mapping in both functions, so a caller can test for it. An ordinary key such as
// 'A' has no generic number.
TEST(Keymap, UnusedKeysMapToZeroAndModifiersReportTheirGenericNumber) {
    EXPECT_EQ(virtual_key(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(virtual_key(SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY), 0);
    EXPECT_EQ(generic_modifier(kit::vk::right_shift), kit::vk::shift);
    EXPECT_EQ(generic_modifier(kit::vk::left_control), kit::vk::control);
    EXPECT_EQ(generic_modifier(kit::vk::right_alt), kit::vk::alt);
    EXPECT_EQ(generic_modifier('A'), 0);
}
