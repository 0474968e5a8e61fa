// Collectibles dropped by shot rocks, and the missile burst the missile bonus sets off.
#pragma once

#include <memory>

#include "kit/graphics.h"
#include "shell/timer.h"

namespace quorvane {

namespace bonus_kind {
inline constexpr int life = 10;
inline constexpr int missiles = 20;
inline constexpr int laser1 = 50;
inline constexpr int laser2 = 60;
inline constexpr int laser3 = 70;
}  // namespace bonus_kind

struct Bonus {
    kit::ImageRef image;  // cells 0-18 used
    int kind = 0;
    float alpha = 1.0f;
    float x = 0, y = 0;
    int frame_count = 19;
    int frame = 0;
    int anim_ms = 50;
    Timer anim_timer{50};
    int life_ms = 16000;
    Timer life_timer{16000};  // fading starts once it runs out
};

// Four rings of thirty missiles from one point within a second.
struct MissileBurst {
    kit::ImageRef image;
    float alpha = 1.0f;
    float x = 0, y = 0;
    int ring_ms = 200;
    Timer ring_timer{200};
    int fade_delay_ms = 700;
    Timer fade_timer{700};
};

void create_bonus(int x, int y, int kind);
void update_bonuses();
void clear_bonuses();
void create_burst(int x, int y);
void update_bursts();
void clear_bursts();

}  // namespace quorvane
