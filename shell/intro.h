#pragma once

namespace quorvane {

// The intro picture comes out of the dark, stays a second and sinks back; it cannot be skipped.
void play_intro();

}  // namespace quorvane
