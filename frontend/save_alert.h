// Telling the player that one of the game's files could not be saved: a message box like the
// game's others, after which the game goes on.
#pragma once

#include <string>

#include "kit/stream.h"

namespace quorvane {

// Nothing when the save worked. Otherwise a box with what was not saved, the reason and what
// the player keeps, answered with "Ok". Not shown once the system asked the program to close:
// nobody would see it, and the close ends the program anyway.
void alert_if_not_saved(const kit::SaveResult& result, const std::string& what, const std::string& kept);

}  // namespace quorvane
