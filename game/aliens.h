// Enemy ships: they enter at the left edge, weave across to the right and fire a missile in a
// random direction twice a second.
#pragma once

#include <memory>

#include "kit/graphics.h"
#include "shell/timer.h"

namespace quorvane {

struct Alien {
    kit::ImageRef image;  // cells 0-18 used
    float x = 0, y = 0;
    float vx = 1.0f;
    float alpha = 1.0f;
    int frame = 0;
    int frame_count = 19;
    int anim_ms = 50;
    Timer anim_timer{50};
    int fire_ms = 500;
    Timer fire_timer{500};
};

void create_alien();
void update_aliens();
void destroy_alien(Alien& alien);
void clear_aliens();  // each alien through its destruction, explosion and sound included

}  // namespace quorvane
