#include "game/aliens.h"

#include "game/draw_state.h"
#include "game/animation.h"
#include "game/geometry.h"
#include "game/pictures.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/time.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

constexpr int alien_points = 250;

void move_and_draw(Alien& alien) {
    // The weave follows the clock, so every alien moves in step.
    const float weave = static_cast<float>(sin_deg(game_ms() / 6));
    kit::set_alpha(alien.alpha);
    kit::set_scale(1, 1);
    kit::set_blend(kit::blend_alpha);
    kit::set_rotation(0);
    alien.x += alien.vx;
    alien.y += weave;
    kit::draw_image(alien.image, alien.x, alien.y, alien.frame);
    step_animation(alien);
    restore_draw_state();
}

void fire(Alien& alien) {
    if (!alien.fire_timer.expired()) return;
    const int angle = trunc_int(kit::rnd_float(0, 360));
    create_shot(trunc_int(alien.x), trunc_int(alien.y), angle, 0, 0, 4, shot_side::alien, kit::blend_alpha);
    alien.fire_timer = Timer(alien.fire_ms);
}

// Player shots fly on through the alien; each one in reach destroys it (again) for the points.
void test_player_shots(Alien& alien) {
    world().shot_list.for_each([&](Shot& shot) {
        if (shot.side != shot_side::player || !within(alien, shot, 50)) return;
        add_score(alien_points);
        destroy_alien(alien);
    });
}

}  // namespace

void create_alien() {
    auto alien = std::make_shared<Alien>();
    alien->image = pictures().alien;
    alien->x = -100;  // one cell width left of the screen
    alien->y = static_cast<float>(kit::rnd_float(50, kit::screen_height() - 50));
    world().alien_list.append(std::move(alien));
}

void update_aliens() {
    const float leave_x = static_cast<float>(kit::screen_width() + 100);
    world().alien_list.for_each([&](Alien& alien) {
        move_and_draw(alien);
        fire(alien);
        if (alien.x > leave_x) destroy_alien(alien);  // unseen beyond the right edge, no points
        test_player_shots(alien);
    });
}

void destroy_alien(Alien& alien) {
    create_explosion(trunc_int(alien.x), trunc_int(alien.y), 20, 1.1f);
    request_sound("ShipExplode", 1);
    world().alien_list.remove(&alien);
}

void clear_aliens() {
    world().alien_list.for_each([](Alien& alien) { destroy_alien(alien); });
}

}  // namespace quorvane
