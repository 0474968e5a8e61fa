/*
 * Loads the gameplay pictures into one shared set and makes the resized ones that are decoded on
 * demand. load_game_pictures has to run before rocks, bonuses, bursts and explosions are created,
 * because they take their picture from the set at that moment.
 */
#include "game/pictures.h"

namespace quorvane {
namespace {

// Cells are taken from number 0 on, so count has to exceed the highest frame number an object
// draws.
kit::ImageRef strip(const char* url, int cell_w, int cell_h, int count) {
    return kit::load_anim_image(url, cell_w, cell_h, 0, count, kit::image_filtered);
}
kit::ImageRef single(const char* url) { return kit::load_image(url, kit::image_filtered); }

}  // namespace

GamePictures& pictures() {
    static GamePictures p;
    return p;
}

void load_game_pictures() {
    GamePictures& p = pictures();
    // The bonus, rock and explosion strips hold one more cell than is ever drawn.
    p.alien = strip("incbin::Alien_Ship01.png", 100, 100, 20);
    p.ship = strip("incbin::Player_Ship.png", 65, 55, 21);
    p.respawn = strip("incbin::Respawn.png", 153, 154, 36);
    p.laser1 = single("incbin::Gfx/Laser01.png");
    p.laser2 = single("incbin::Gfx/Laser02.png");
    p.laser3 = single("incbin::Gfx/Laser03.png");
    p.missile = single("incbin::Gfx/Missil01.png");
    p.burst = single("incbin::Bonus_Missil.png");
    p.bonus_life = strip("incbin::Bonus_Life.png", 40, 40, 19);
    p.bonus_missile = strip("incbin::Bonus_Missil.png", 40, 40, 19);
    p.bonus_fire1 = strip("incbin::Bonus_Fire01.png", 40, 40, 19);
    p.bonus_fire2 = strip("incbin::Bonus_Fire02.png", 40, 40, 19);
    p.bonus_fire3 = strip("incbin::Bonus_Fire03.png", 40, 40, 19);
    p.rock = strip("incbin::Asteroid.png", 128, 128, 28);
    p.explosion = strip("incbin::Explode01.png", 128, 128, 24);
    // Centred handles make an object's x and y its middle, which the collision test relies on; a
    // picture added above belongs in this list too.
    for (const auto& image : {p.alien, p.ship, p.respawn, p.laser1, p.laser2, p.laser3, p.missile, p.burst,
                              p.bonus_life, p.bonus_missile, p.bonus_fire1, p.bonus_fire2, p.bonus_fire3, p.rock,
                              p.explosion}) {
        kit::center_image_handle(image);
    }
}

kit::ImageRef load_resized_picture(const std::string& url, int width, int height) {
    // The url is captured by value because the loader runs later, and again after an unload, when
    // the caller's string may be gone.
    const auto resized = [url, width, height]() -> kit::PixmapRef {
        const kit::PixmapRef picture = kit::load_pixmap(url);
        // A picture that cannot be loaded is passed on as null, since there is nothing to resize.
        return picture ? kit::resize_pixmap(*picture, width, height) : nullptr;
    };
    kit::ImageRef image = kit::load_image(resized, width, height, kit::image_filtered);
    kit::center_image_handle(image);
    return image;
}

}  // namespace quorvane
