// The screen and drawing state behind the graphics operations.
#pragma once

#include "core/draw_state.h"
#include "kit/graphics.h"

namespace kit::detail {

struct GraphicsState {
    bool open = false;
    bool full_screen = false;
    int width = 0, height = 0;
    int refresh_hz = 0;         // the rate flip_frame paces to
    bool sync = true;           // vsync asked for by open_graphics (not with the no-sync flag)
    int swap_interval = 1;      // 0 stops the waiting
    bool vsync = false;         // present() itself waits for a refresh at the asked rate
    double next_flip_ms = 0;    // when the paced flip may show the next frame
    int graphics_flags = 0;     // OR-ed into every open_graphics
    int default_image_flags = 0;
    int clear_r = 0, clear_g = 0, clear_b = 0;
    DrawState draw;
    FontRef font;               // null: the built-in font
};

GraphicsState& graphics_state();
// Closes nothing: forgets the screen and puts every setting back to its start value.
void reset_graphics_state();
// The drawing state an open screen starts with.
void reset_draw_state_for_screen();

}  // namespace kit::detail
