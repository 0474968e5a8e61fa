// SDL keys to Windows virtual-key numbers.
#pragma once

#include <SDL.h>

namespace kit::detail {

// The virtual-key number of a key, or 0 when the system has no use for it. Letters follow the
// keyboard layout (the key that types 'A' is 65); everything else follows the key's position.
int virtual_key(SDL_Keycode key, SDL_Scancode scancode);

// Modifier keys also report the generic number (Shift 16, Control 17, Alt 18); 0 for other keys.
int generic_modifier(int virtual_key_number);

}  // namespace kit::detail
