/*
 * Drives each ship on the field through its frame: controls change speed and turn rate, motion
 * applies them, the ship is drawn, and then alien shots are tested against it. Two places refer to
 * a ship: world().ship_list decides which ships are driven, while play().ship is the one that
 * centring and the weapon reset act on. new_ship sets both, so it must have run before either of
 * those. play().ship_active gates the flicker and the hit test, and a freshly pressed shot sets it
 * to 1.
 */
#include "game/ship.h"

#include <algorithm>
#include <cmath>

#include "game/draw_state.h"
#include "game/geometry.h"
#include "game/looks.h"
#include "game/pictures.h"
#include "game/play_input.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/time.h"
#include "shell/main_loop.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

// Shared by the four steering controls: engine sound, steering flag and the control's animation
// on a press.
bool steer(Ship& ship, int which, int first_cell) {
    // A press jumps to the control's first cell, while merely holding it lets draw() cycle through
    // its five cells. Restarting on every held frame would freeze the picture on the first one.
    if (!control_held(which)) return false;
    request_sound("ShipEngine", 0);
    ship.steering = 1;
    if (control_presses(which) != 0) {
        ship.anim_first = first_cell;
        ship.anim_last = first_cell + 4;
        ship.frame = first_cell;
    }
    return true;
}

void read_controls(Ship& ship) {
    ship.steering = 0;
    // Right is applied before left, so below the limits both together cancel out. move() takes 0.1
    // back each frame, so holding right from rest turns the ship by 0.2 degrees, then 0.3, then
    // 0.4, up to max_turn.
    if (steer(ship, control::right, 11)) ship.turn_speed = std::min(ship.turn_speed + ship.turn_accel, ship.max_turn);
    if (steer(ship, control::left, 16)) ship.turn_speed = std::max(ship.turn_speed - ship.turn_accel, -ship.max_turn);
    // The heading changes only later, in move(), so thrust follows the direction the ship was last
    // drawn in.
    const float ahead_x = static_cast<float>(cos_heading(ship.heading)) * ship.thrust;
    const float ahead_y = static_cast<float>(sin_heading(ship.heading)) * ship.thrust;
    if (steer(ship, control::up, 1)) {
        ship.vx += ahead_x;
        ship.vy += ahead_y;
    }
    if (steer(ship, control::down, 6)) {
        ship.vx -= ahead_x;
        ship.vy -= ahead_y;
    }
    // The timer restarts only after a shot, so a held key repeats at fire_interval_ms and an early
    // press is ignored until the interval has passed.
    if (control_held(control::fire) && ship.fire_timer.expired()) {
        fire_weapon(ship, ship.weapon_class);
        ship.fire_timer = Timer(ship.fire_interval_ms);
        // Only a fresh press that fires ends the untouchable phase (level starts flush the keys).
        if (control_presses(control::fire) != 0) play().ship_active = 1;
    }
}

void move(Ship& ship) {
    const float speed = std::sqrt(ship.vx * ship.vx + ship.vy * ship.vy);
    // Friction takes a fixed length off the velocity along its own direction: (3, 4) has speed 5
    // and loses (0.006, 0.008). The test keeps a resting ship from dividing by zero.
    if (speed > 0) {
        ship.vx -= ship.vx / speed * ship.friction;
        ship.vy -= ship.vy / speed * ship.friction;
    }
    ship.x += ship.vx;
    ship.y += ship.vy;
    ship.heading += ship.turn_speed;
    // Damping stops at zero from either side, so it can't start a turn the other way.
    if (ship.turn_speed > 0) {
        ship.turn_speed = std::max(ship.turn_speed - ship.turn_damping, 0.0f);
    } else {
        ship.turn_speed = std::min(ship.turn_speed + ship.turn_damping, 0.0f);
    }
    wrap_to_screen(ship);
}

void draw(Ship& ship) {
    if (play().ship_active == 0) ship.alpha = static_cast<float>(looks_random().rnd_float(0.05, 0.5));  // flicker
    kit::set_alpha(ship.alpha);
    kit::set_scale(1, 1);
    kit::set_blend(kit::blend_alpha);
    kit::set_rotation(ship.heading);
    kit::set_color(255, 255, 255);
    kit::draw_image(ship.image, ship.x, ship.y, ship.frame);
    // Cells and opacity step on the same timer. Once the flicker ends, opacity climbs by 0.02 a
    // step, so from 0.5 it needs 25 steps of at least 25 ms to become solid.
    if (ship.anim_timer.expired()) {
        ship.frame += 1;
        ship.alpha = std::min(ship.alpha + 0.02f, 1.0f);
        if (ship.frame > ship.anim_last) ship.frame = ship.anim_first;
        ship.anim_timer = Timer(ship.anim_ms);
    }
    // With no control held the range shrinks to cell 0, but the picture changes only at the next
    // step: cell 13 becomes 14, which is past 0, and falls back to 0.
    if (ship.steering == 0) ship.anim_first = ship.anim_last = 0;
    if (ship.respawn_effect == 1) {
        kit::set_alpha(1);
        kit::set_scale(1.5f, 1.5f);
        kit::set_blend(kit::blend_additive);
        kit::set_color(255, 255, 255);
        kit::set_rotation(0);
        request_sound("ShipRespawn", 0);
        kit::draw_image(ship.respawn_image, ship.x + 10, ship.y - 15, ship.respawn_frame);
        // The effect plays cells 0 to 35 once, at least 30 ms each, then rewinds and switches
        // itself off. setup_level() starts it again.
        if (ship.respawn_timer.expired()) {
            ship.respawn_frame += 1;
            if (ship.respawn_frame > ship.respawn_last) {
                ship.respawn_frame = 0;
                ship.respawn_effect = 0;
            }
            ship.respawn_timer = Timer(ship.respawn_ms);
        }
        kit::set_scale(1, 1);
    }
    restore_draw_state();
}

// Ends at the first destruction, so one loss of life never makes two new ships.
void test_alien_missiles(Ship& ship) {
    // The hit test needs exactly 1 here, so a ship waiting for its first fresh shot can't be
    // destroyed by alien missiles.
    if (play().ship_active != 1) return;
    world().shot_list.for_each([&](Shot& shot) {
        if (shot.side != shot_side::alien || !within(ship, shot, 30)) return true;
        destroy_ship(ship);
        lose_life();
        return false;
    });
}

}  // namespace

std::shared_ptr<Ship> create_ship(float x, float y) {
    auto ship = std::make_shared<Ship>();
    ship->image = pictures().ship;
    ship->respawn_image = pictures().respawn;
    ship->x = x;
    ship->y = y;
    // Being in this list is what makes control_ships() drive the ship; the returned pointer alone
    // would not.
    world().ship_list.append(ship);
    return ship;
}

void new_ship() { play().ship = create_ship(0, 0); }

void center_ship() {
    // play().ship must already point to a ship. A heading of -90 has sine -1, so thrust lowers y.
    Ship& ship = *play().ship;
    ship.x = static_cast<float>(kit::screen_width() / 2);
    ship.y = static_cast<float>(kit::screen_height() / 2);
    ship.heading = -90;
    ship.vx = ship.vy = 0;
    ship.turn_speed = 0;
}

void reset_ship_weapon() {
    play().ship->fire_interval_ms = 250;
    play().ship->weapon_class = 1;
}

void control_ships() {
    // Drawing precedes the hit test, so a ship destroyed in this frame has already been shown once
    // more.
    world().ship_list.for_each([](Ship& ship) {
        read_controls(ship);
        move(ship);
        draw(ship);
        test_alien_missiles(ship);
    });
}

void fire_weapon(Ship& ship, int weapon_class) {
    // Position and velocity are cut to whole numbers before they reach the shot, so a fraction of
    // a pixel of drift is not passed on.
    const int x = trunc_int(ship.x);
    const int y = trunc_int(ship.y);
    const int dvx = trunc_int(ship.vx);
    const int dvy = trunc_int(ship.vy);
    const double heading = ship.heading;
    auto shoot = [&](double angle, int kind) {
        create_shot(x, y, trunc_int(angle), dvx, dvy, kind, shot_side::player, kit::blend_additive);
    };
    switch (weapon_class) {
        case 1: shoot(heading, 1); break;
        case 2:
            shoot(heading - 15, 1);
            shoot(heading + 15, 1);
            break;
        case 3:
            shoot(heading, 2);
            shoot(heading - 10, 2);
            shoot(heading + 10, 2);
            break;
        // Every class other than 1 to 3 lands here. The angle advances one degree per 8 ms, so a
        // full swing takes 2880 ms; at 720 ms the sine is 1 and the outer shots are 15 degrees
        // out.
        default: {
            // The outer shots swing out to 15 degrees either side and back.
            const double swing = sin_deg(game_ms() / 8) * 15;
            shoot(heading, 3);
            shoot(heading - swing, 3);
            shoot(heading + swing, 3);
            break;
        }
    }
}

void destroy_ship(Ship& ship) {
    create_explosion(trunc_int(ship.x), trunc_int(ship.y), 20, 1.1f);
    request_sound("ShipExplode", 1);
    world().ship_list.remove(&ship);
}

void clear_ships() {
    // destroy_ship() removes entries while the list is being walked, so this relies on for_each
    // allowing that.
    world().ship_list.for_each([](Ship& ship) { destroy_ship(ship); });
}

}  // namespace quorvane
