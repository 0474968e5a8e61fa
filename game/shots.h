// Everything fired: the player's lasers, the missiles of a burst and the aliens' missiles. They fly
// straight until they leave the screen or a hit takes them out.
#pragma once

#include <memory>

#include "kit/graphics.h"

namespace quorvane {

namespace shot_side {
inline constexpr int alien = 10;
inline constexpr int player = 20;  // lasers and burst missiles: they score
}  // namespace shot_side

struct Shot {
    kit::ImageRef image;
    int blend = 0;
    int side = 0;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float angle = 0;
    float speed = 7.0f;
};

// kind 1-3: lasers 1-3, kind 4: missile. dvx, dvy: the shooter's velocity in whole pixels.
void create_shot(int x, int y, int angle, int dvx, int dvy, int kind, int side, int blend);
void update_shots();
void remove_shot(const Shot& shot);
void clear_shots();

}  // namespace quorvane
