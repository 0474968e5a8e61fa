// The HUD of play, and the dark bands that every full-screen view draws behind its content.
#pragma once

#include <cstddef>

#include "kit/graphics.h"

namespace quorvane {

struct Hud {
    kit::ImageRef ship_icon;
    kit::FontRef font;
    // count_fps: frames counted, the time of the next reading and the last reading.
    int fps_frames = 0;
    int fps_next_ms = 0;
    int fps_reading = 0;
    // memory_reading: the resident set last read, and when it is read again (once a second).
    std::size_t memory_bytes = 0;
    int memory_next_ms = 0;
};

Hud& hud();

void load_hud();
void draw_hud();
// Leaves blend 3 (alpha), white and alpha 1 for whatever the caller draws next.
void draw_shade_bands(float alpha, int band_height);
int count_fps();
std::size_t memory_reading();
void free_hud();

}  // namespace quorvane
