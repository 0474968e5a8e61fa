/*
 * Builds skin arrow buttons and paces the steps of an arrow held down.
 */
#include "gadgets/stepping.h"

#include <string>

#include "orbel/skin.h"

namespace orbel {

std::shared_ptr<ImageButton> make_arrow_button(const GadgetRef& parent, std::string_view family, int x, int y,
                                               int width, int height) {
    const std::string stem = "Arrow_" + std::string(family);
    // The family "Up" loads Arrow_Up_hi, Arrow_Up_un and Arrow_Up_se.
    return ImageButton::create(parent, "", x, y, width, height, skin_picture(stem + "_hi"),
                               skin_picture(stem + "_un"), skin_picture(stem + "_se"), 1);
}

bool held_arrow_steps(CountdownRef& pace, bool held, bool at_once) {
    // The pace is not read when at_once is set, so it may then be null.
    if (!held || !(at_once || pace->expired())) return false;
    pace = Countdown::create(arrow_repeat_ms);
    return true;
}

}  // namespace orbel
