// Animated blasts: one cell every 20 ms, gone after their cells.
#pragma once

#include <memory>

#include "kit/graphics.h"
#include "shell/timer.h"

namespace quorvane {

struct Explosion {
    kit::ImageRef image;
    int frame_count = 20;  // cells shown before it ends
    int frame = 0;
    float x = 0, y = 0;
    float scale = 1;
    float rotation = 0;  // a whole number of degrees, 1-360
    int anim_ms = 20;
    Timer anim_timer{20};
};

void create_explosion(int x, int y, int cells, float scale);
void update_explosions();
void clear_explosions();

}  // namespace quorvane
