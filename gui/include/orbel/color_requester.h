/// @file
/// The colour requester: three sliders for red, green and blue and a preview box that follows them
/// at once.
#pragma once

#include <string>

#include "orbel/rgb.h"

namespace orbel {

/// Returns 1 for "Ok", and the colour then holds the choice; 0 for "Cancel", Esc or the system
/// asking the program to close, the colour unchanged.
int color_requester(const std::string& title, Rgb& colour);

}  // namespace orbel
