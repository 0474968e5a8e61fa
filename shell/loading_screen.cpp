/*
 * Draws and flips one complete frame of a progress bar with its percentage, then blocks briefly.
 */
#include "shell/loading_screen.h"

#include <string>

#include "kit/graphics.h"
#include "kit/time.h"

namespace quorvane {

void draw_loading_screen(int step, int total) {
    const int w = kit::screen_width();
    const int h = kit::screen_height();
    // Integer division rounds down, so step 1 of 36 shows 2%; total must not be zero.
    const std::string text = "Loading " + std::to_string(step * 100 / total) + "%";
    kit::clear_screen();
    kit::set_color(100, 100, 100);
    kit::draw_rect(0, static_cast<float>(h - 15), static_cast<float>(w), 15);
    kit::set_color(200, 200, 200);
    // On a screen 800 wide, step 1 of 36 gives 22 - 2 = 20 pixels; the 2 leaves a one-pixel border
    // at each end of a full bar.
    kit::draw_rect(1, static_cast<float>(h - 14), static_cast<float>(step * w / total - 2), 13);
    kit::set_color(10, 10, 10);
    kit::draw_text(text, static_cast<float>(w / 2 - kit::text_width(text) / 2), static_cast<float>(h - 14));
    kit::flip_frame();
    kit::delay_ms(200);
}

}  // namespace quorvane
