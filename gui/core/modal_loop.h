// Inside the toolkit: the frame loop every modal requester runs until it is answered.
#pragma once

#include <functional>

namespace orbel {

namespace backdrop {
inline constexpr bool application = true, none = false;
}

// One frame after another, each: clear, the application's backdrop (unless the requester owns
// the screen), gui_frame, then `answered`, the wait for the application's frame pacing and the
// flip. Other windows cannot be activated meanwhile. Returns true after the frame in which
// `answered` returned true; false when the loop ends unanswered, which the requester then treats
// as its cancel: after a frame with an Esc press that no open combo list took, or at once when the
// system asks the program to close. An application that set a close hook decides about a close
// request itself: the hook is called every frame while the request stands.
bool run_modal(const std::function<bool()>& answered, bool draw_backdrop = backdrop::application);

}  // namespace orbel
