// Inside the toolkit: how the spinner, the slider and the list box step a value: their arrow
// buttons, the pace of an arrow held down, and wheel notches.
#pragma once

#include <memory>
#include <string_view>

#include "orbel/button.h"
#include "orbel/countdown.h"

namespace orbel {

// A held arrow steps once per this many milliseconds.
inline constexpr int arrow_repeat_ms = 150;

// A bevelled arrow button of the skin's family ("Up", "Down", "Left" or "Right"), without caption.
std::shared_ptr<ImageButton> make_arrow_button(const GadgetRef& parent, std::string_view family, int x, int y,
                                               int width, int height);

// True when a held arrow steps now: the last step is arrow_repeat_ms old, or `at_once` asks for a
// step anyway. A step restarts the pace.
bool held_arrow_steps(CountdownRef& pace, bool held, bool at_once = false);

// One wheel notch steps the target: -1 (the wheel grew) down, +1 up.
template <class Steppable>
void step_by_wheel(Steppable& target, int notch) {
    if (notch == -1) target.decrease();
    if (notch == 1) target.increase();
}

}  // namespace orbel
