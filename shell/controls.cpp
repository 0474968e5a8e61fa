/*
 * Puts the game pad behind one condition, pad_in_use(), so that callers can ask for presses
 * without checking the setting or the connection themselves.
 */
#include "shell/controls.h"

#include "kit/input.h"
#include "shell/settings.h"

namespace quorvane {

bool pad_in_use() { return settings().gamepad == 1 && kit::pad_connected(); }

int pad_hits(int button) {
    const int hits = kit::pad_hit(button);
    return pad_in_use() ? hits : 0;
}

bool pad_held(int button) { return pad_in_use() && kit::pad_down(button); }

int escape_hits() {
    const int keys = kit::key_hit(kit::vk::escape);
    return keys + pad_hits(kit::pad::start);
}

// Follows the setting alone, whether or not a pad is connected.
void let_pad_drive_pointer(bool menus_shown) { kit::set_pad_pointer(menus_shown && settings().gamepad == 1); }

}  // namespace quorvane
