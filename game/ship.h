// The player's ship: turning, thrust and drift, wrapping, the four weapon patterns, flicker while
// untouchable and the respawn animation.
#pragma once

#include <memory>

#include "kit/graphics.h"
#include "shell/timer.h"

namespace quorvane {

struct Ship {
    kit::ImageRef image;          // 21 cells: 0 rest, 1-5 forward, 6-10 backward, 11-15 right, 16-20 left
    kit::ImageRef respawn_image;  // 36 cells
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float alpha = 0;
    float heading = -90;
    float turn_speed = 0;
    float friction = 0.01f;
    float thrust = 0.07f;
    float max_turn = 4.0f;
    float turn_damping = 0.1f;
    float turn_accel = 0.2f;
    int frame = 0;
    int anim_first = 0, anim_last = 0;
    int steering = 0;
    int respawn_frame = 0;
    int respawn_last = 35;
    int respawn_effect = 0;
    int anim_ms = 25;
    Timer anim_timer{25};
    int respawn_ms = 30;
    Timer respawn_timer{30};
    int fire_interval_ms = 250;
    Timer fire_timer{250};
    int weapon_class = 1;
};

std::shared_ptr<Ship> create_ship(float x, float y);
void new_ship();  // the current ship becomes a fresh one at (0, 0)
void center_ship();
void reset_ship_weapon();
void control_ships();
void fire_weapon(Ship& ship, int weapon_class);
void destroy_ship(Ship& ship);
void clear_ships();

}  // namespace quorvane
