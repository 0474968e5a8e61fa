/// @file
/// A modal question: a window with an icon, a multi-line message ("|" separates lines) and one to
/// three answer buttons. It runs its own frame loop (drawing the application's backdrop and waiting
/// on its frame pacing, see AppHooks) until a button is clicked. Esc, or the system asking the
/// program to close, closes it unanswered: answer::cancel, whatever its buttons.
#pragma once

#include <string>

namespace orbel {

/// The answer buttons of message_box.
namespace buttons {
/// @{
/// "Ok"; "Yes" and "No"; "Yes", "No" and "Cancel".
inline constexpr int ok = 1, yes_no = 2, yes_no_cancel = 3;  ///< any other set shows "Ok"
/// @}
}
/// The icon of message_box.
namespace icon {
/// @{
/// A question mark, an alert, a warning.
inline constexpr int ask = 1, alert = 2, warning = 3;  ///< any other value: no icon
/// @}
}
/// What message_box returns.
namespace answer {
/// @{
/// "Ok" or "Yes"; "No"; "Cancel".
inline constexpr int ok_or_yes = 1, no = 2, cancel = 3;
/// @}
}

/// Shows the box centred on the screen, with the alert sound, and returns the answer (see
/// orbel::answer) once a button is clicked. Call it outside gui_frame, after gui_start: it
/// clears, draws and flips frames itself, and other windows take no input meanwhile.
int message_box(const std::string& title, const std::string& text, int button_set, int icon);

}  // namespace orbel
