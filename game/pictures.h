// The gameplay pictures the start-up loads, all filtered, with their handles at the centre.
#pragma once

#include <string>

#include "kit/graphics.h"

namespace quorvane {

struct GamePictures {
    kit::ImageRef alien, ship, respawn;
    kit::ImageRef laser1, laser2, laser3, missile;
    kit::ImageRef burst;  // the whole missile-bonus strip as one picture
    kit::ImageRef bonus_life, bonus_missile, bonus_fire1, bonus_fire2, bonus_fire3;
    kit::ImageRef rock, explosion;
};

GamePictures& pictures();
void load_game_pictures();

// The embedded picture at url resized to width x height, filtered, handle at the centre. It is
// decoded and resized when first needed (preload_image, or its first draw) and made again after
// kit::unload_image, so only pictures in use hold pixels.
kit::ImageRef load_resized_picture(const std::string& url, int width, int height);

}  // namespace quorvane
