// Inside the toolkit: the frame loop every modal requester runs until it is answered.
#pragma once

#include <functional>

namespace orbel {

namespace backdrop {
inline constexpr bool application = true, none = false;
}

// One frame after another, each: a close request handed to the application, clear, the
// application's backdrop (unless the requester owns the screen), gui_frame, then `answered`, the
// wait for the application's frame pacing and the flip. Ends after the frame in which `answered`
// returned true. Other windows cannot be activated meanwhile.
void run_modal(const std::function<bool()>& answered, bool draw_backdrop = backdrop::application);

}  // namespace orbel
