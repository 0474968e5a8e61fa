// Ending the program at once when its display server goes away.
#pragma once

namespace kit::detail {

// Installs the handler for a lost display connection; call once video is up.
void watch_for_display_loss();

}  // namespace kit::detail
