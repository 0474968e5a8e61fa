/*
 * Gives Esc presses to an open combo list or menu first; with neither open the key stays unread
 * there, so app_escape_hits can still return the count to its caller.
 */
#include "core/escape_key.h"

#include "kit/input.h"
#include "orbel/combo_box.h"
#include "orbel/menu.h"
#include "orbel/toolkit.h"

namespace orbel {

bool take_escape_for_popups() {
    const Toolkit& tk = toolkit();
    if (!tk.popup_open && !tk.menu_open) return false;
    if (kit::key_hit(kit::vk::escape) == 0) return false;
    close_all_popups();
    close_menus(1);
    return true;
}

void forget_escape_presses() { kit::key_hit(kit::vk::escape); }

int app_escape_hits() {
    if (take_escape_for_popups()) return 0;
    return kit::key_hit(kit::vk::escape);
}

}  // namespace orbel
