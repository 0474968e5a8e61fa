/*
 * Moves and draws the shots of both sides, which share one list and are told apart by their side
 * value. A shot's velocity is fixed when it is created, and update_shots() then draws it, advances
 * it, lets an alien missile meet player shots and drops it once off screen. The ship's own hit
 * test walks the same list.
 */
#include "game/shots.h"

#include "game/draw_state.h"
#include "game/geometry.h"
#include "game/pictures.h"
#include "game/world.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

const kit::ImageRef& picture_of_kind(int kind) {
    const GamePictures& p = pictures();
    switch (kind) {
        case 1: return p.laser1;
        case 2: return p.laser2;
        case 3: return p.laser3;
        default: return p.missile;
    }
}

// A player shot within 10 pixels takes an alien missile out with a small explosion; the player
// shot flies on and may make further explosions on the same missile.
void intercept(const Shot& missile) {
    // This runs inside update_shots()'s walk of the same list, so the list must allow a nested
    // walk and a removal during it.
    world().shot_list.for_each([&](Shot& other) {
        if (other.side != shot_side::player || !within(other, missile, 10)) return;
        create_explosion(trunc_int(other.x), trunc_int(other.y), 20, 0.5f);
        remove_shot(missile);
    });
}

bool off_screen(const Shot& shot) {
    // The comparisons are strict, so a shot exactly on an edge stays for another frame.
    return shot.x > static_cast<float>(kit::screen_width()) || shot.y > static_cast<float>(kit::screen_height()) ||
           shot.x < 0 || shot.y < 0;
}

}  // namespace

void create_shot(int x, int y, int angle, int dvx, int dvy, int kind, int side, int blend) {
    auto shot = std::make_shared<Shot>();
    shot->image = picture_of_kind(kind);
    shot->blend = blend;
    shot->side = side;
    request_sound("ShipShoot", 1);
    shot->x = static_cast<float>(x);
    shot->y = static_cast<float>(y);
    shot->angle = static_cast<float>(angle);
    // The shooter's velocity is added to the shot's own 7 pixels a frame: at angle 0 with dvx 2
    // the shot flies at 9.
    shot->vx = static_cast<float>(cos_deg(angle) * shot->speed + dvx);
    shot->vy = static_cast<float>(sin_deg(angle) * shot->speed + dvy);
    world().shot_list.append(std::move(shot));
}

void update_shots() {
    world().shot_list.for_each([](Shot& shot) {
        kit::set_blend(shot.blend);
        kit::set_color(255, 255, 255);
        kit::set_rotation(shot.angle);
        // Drawing comes before moving, so a new shot is first seen where it was fired.
        kit::draw_image(shot.image, shot.x, shot.y, 0);
        restore_draw_state();
        shot.x += shot.vx;
        shot.y += shot.vy;
        if (shot.side == shot_side::alien) intercept(shot);
        if (off_screen(shot)) remove_shot(shot);
    });
}

void remove_shot(const Shot& shot) { world().shot_list.remove(&shot); }

void clear_shots() { world().shot_list.clear(); }

}  // namespace quorvane
