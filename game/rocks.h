// Rocks of size 3 (big), 2 (medium) and 1 (small): they drift, spin and wrap, warn the ship and
// destroy it, and split when shot, sometimes dropping a bonus or calling in an alien.
#pragma once

#include <memory>

#include "kit/graphics.h"
#include "shell/timer.h"

namespace quorvane {

struct Rock {
    kit::ImageRef image;
    float x = 0, y = 0;
    float rotation = 0;
    float heading = 0;  // a whole number of degrees, 1-360
    int size = 3;
    float vx = 0, vy = 0;
    float speed = 0;
    int frame_count = 28;
    int frame = 0;
    int anim_ms = 0;
    Timer anim_timer{0};  // already due, so the first drawing after it steps the cell
};

void create_rock(int x, int y, int size);
void update_rocks();
void destroy_rock(Rock& rock);
void clear_rocks();

}  // namespace quorvane
