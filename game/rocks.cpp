/*
 * Moves the rocks and settles what they hit. In each pass a rock is drawn, moved and tested, first
 * against the ships and then against the shots. A hit removes the shot, breaks a rock above size 1
 * into two of the next smaller size and may drop a bonus or call an alien. The numbers that differ
 * by size come from one table. The random draws here belong to gameplay, so changing their number
 * or order makes recorded games play differently.
 */
#include "game/rocks.h"

#include "game/draw_state.h"
#include "game/animation.h"
#include "game/geometry.h"
#include "game/pictures.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/time.h"
#include "shell/main_loop.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

struct RockSize {
    float min_speed, max_speed;
    int min_anim_ms, max_anim_ms;
    float scale;
    float spin;
    // Distances between centres in pixels; in each row the warning reaches twice as far as the hit
    // on the ship.
    float warning_radius, ship_hit_radius, shot_hit_radius;
    float explosion_scale;
    int points;
};

// Indexed by size 1 to 3.
constexpr RockSize rock_sizes[] = {
    {0.6f, 2.7f, 10, 20, 0.2f, 4, 60, 30, 15, 0.5f, 15},
    {0.4f, 0.6f, 20, 30, 0.4f, 3, 90, 45, 30, 0.8f, 10},
    {0.3f, 0.5f, 30, 40, 0.8f, 2, 140, 70, 40, 1.2f, 5},
};

// Size has to be 1 to 3; anything else reads outside the table.
const RockSize& size_of(const Rock& rock) { return rock_sizes[rock.size - 1]; }

constexpr int bonus_kinds[] = {10, 20, 50, 60, 70};

void draw(Rock& rock) {
    const RockSize& s = size_of(rock);
    kit::set_scale(s.scale, s.scale);
    rock.rotation += s.spin;
    kit::set_alpha(1);
    kit::set_blend(kit::blend_alpha);
    kit::set_color(255, 255, 255);
    kit::set_rotation(rock.rotation);
    kit::draw_image(rock.image, rock.x, rock.y, rock.frame);
    step_animation(rock);
    restore_draw_state();
}

void move(Rock& rock) {
    rock.x += rock.vx;
    rock.y += rock.vy;
    wrap_to_screen(rock);
}

void test_ships(Rock& rock) {
    const RockSize& s = size_of(rock);
    // The warning sounds for an untouchable ship as well, as ship_active is tested only in the
    // second scan.
    world().ship_list.for_each([&](Ship& ship) {
        if (within(rock, ship, s.warning_radius)) request_sound("Warning", 0);
    });
    // Checked per ship: a loss of life makes the new ship untouchable for the rest of the scan.
    world().ship_list.for_each([&](Ship& ship) {
        if (play().ship_active != 1 || !within(rock, ship, s.ship_hit_radius)) return;
        destroy_ship(ship);
        lose_life();
    });
}

// The shot takes the rock apart; a further shot in reach in the same scan hits the pieces' parent
// again. Returns false once a bonus dropped, which ends this rock's scan.
bool hit_by(Rock& rock, const Shot& shot) {
    remove_shot(shot);
    const RockSize& s = size_of(rock);
    const int x = trunc_int(rock.x);
    const int y = trunc_int(rock.y);
    destroy_rock(rock);
    // A size 3 rock ends up as two of size 2 and four of size 1, worth 5 + 2 * 10 + 4 * 15 = 85
    // points when the player shoots each of them once.
    if (rock.size > 1) {
        create_rock(x, y, rock.size - 1);
        create_rock(x, y, rock.size - 1);
    }
    // Shots of another side break rocks too, but add no points.
    if (shot.side == shot_side::player) add_score(s.points);
    // One hit in ten drops a bonus; only the others go on to the one in sixteen chance of an
    // alien.
    if (kit::rnd_int(10, 1) == 5) {
        create_bonus(x, y, bonus_kinds[kit::rnd_int(5, 1) - 1]);
        return false;
    }
    if (kit::rnd_int(16, 1) == 8) {
        show_banner("AlienAttack", true);
        create_alien();
        request_sound("AlienAttack", 0);
    }
    return true;
}

void test_shots(Rock& rock) {
    const float radius = size_of(rock).shot_hit_radius;
    world().shot_list.for_each([&](Shot& shot) {
        if (!within(rock, shot, radius)) return true;
        return hit_by(rock, shot);
    });
}

}  // namespace

void create_rock(int x, int y, int size) {
    auto rock = std::make_shared<Rock>();
    const RockSize& s = rock_sizes[size - 1];
    rock->image = pictures().rock;
    rock->x = static_cast<float>(x);
    rock->y = static_cast<float>(y);
    rock->size = size;
    const int heading = kit::rnd_int(360, 1);
    rock->heading = static_cast<float>(heading);
    rock->rotation = rock->heading;
    rock->speed = static_cast<float>(kit::rnd_float(s.min_speed, s.max_speed));
    rock->anim_ms = kit::rnd_int(s.min_anim_ms, s.max_anim_ms);
    // Heading 90 at speed 0.5 gives a vx near 0 and a vy of 0.5 pixels per pass.
    rock->vx = static_cast<float>(cos_deg(heading) * rock->speed);
    rock->vy = static_cast<float>(sin_deg(heading) * rock->speed);
    world().rock_list.append(std::move(rock));
}

void update_rocks() {
    play().rock_count = 0;
    world().rock_list.for_each([](Rock& rock) {
        draw(rock);
        move(rock);
        test_ships(rock);
        test_shots(rock);
        // A rock destroyed in this pass is counted too: this is the number visited, not the number
        // left.
        play().rock_count += 1;
    });
}

void destroy_rock(Rock& rock) {
    create_explosion(trunc_int(rock.x), trunc_int(rock.y), 20, size_of(rock).explosion_scale);
    trigger_flash("White");
    request_sound("RockExplode", 1);
    world().rock_list.remove(&rock);
}

void clear_rocks() { world().rock_list.clear(); }

}  // namespace quorvane
