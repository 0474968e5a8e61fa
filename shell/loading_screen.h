#pragma once

namespace quorvane {

// One frame of the loading bar along the bottom edge, then a 200 ms pause.
void draw_loading_screen(int step, int total);

}  // namespace quorvane
