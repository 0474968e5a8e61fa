// Inside the toolkit: the Esc key closing an open combo list or menu.
#pragma once

namespace orbel {

// While a combo list or a menu is open, the Esc presses since the last read close it; true when
// they did. gui_frame and app_escape_hits call it, whichever reads the key first in a frame.
bool take_escape_for_popups();
// Drops the Esc presses not read yet: a list, menu or requester opening calls it, as presses made
// before it opened (an application may leave the key unread for a while) are not meant for it.
void forget_escape_presses();

}  // namespace orbel
