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
#include "shell/object_list.h"

namespace quorvane {

struct World {
    ObjectList<Ship> ship_list;
    ObjectList<Shot> shot_list;
    ObjectList<Rock> rock_list;
    ObjectList<Alien> alien_list;
    ObjectList<Bonus> bonus_list;
    ObjectList<MissileBurst> burst_list;
    ObjectList<Explosion> explosion_list;
    ObjectList<Overlay> flash_list;
    ObjectList<Overlay> banner_list;
    ObjectList<Background> background_list;
};

World& world();

// One frame of play: every list moved and drawn in a fixed order, the HUD last, and the next
// level one frame after the last rock went.
void update_game();
void setup_level(int n);
// Empties the world, saves what is kept between runs and ends the process with exit code 0.
[[noreturn]] void quit_game();

}  // namespace quorvane
