// The object lists of the field, the frame of play and the level set-up.
#pragma once

#include "game/aliens.h"
#include "game/backgrounds.h"
#include "game/bonuses.h"
#include "game/explosions.h"
#include "game/overlays.h"
#include "game/rocks.h"
#include "game/ship.h"
#include "game/shots.h"
#include "kit/live_list.h"

namespace quorvane {

struct World {
    kit::LiveList<Ship> ship_list;
    kit::LiveList<Shot> shot_list;
    kit::LiveList<Rock> rock_list;
    kit::LiveList<Alien> alien_list;
    kit::LiveList<Bonus> bonus_list;
    kit::LiveList<MissileBurst> burst_list;
    kit::LiveList<Explosion> explosion_list;
    kit::LiveList<Overlay> flash_list;
    kit::LiveList<Overlay> banner_list;
    kit::LiveList<Background> background_list;
};

World& world();

// One frame of play: every list moved and drawn in a fixed order, the HUD last, and the next
// level one frame after the last rock went.
void update_game();
void setup_level(int n);
// Empties the world, saves what is kept between runs and ends the process with exit code 0.
[[noreturn]] void quit_game();

}  // namespace quorvane
