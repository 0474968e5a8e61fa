/*
 * Runs the collectibles from drop to pick-up or fade, and the missile bursts that one kind of them
 * starts. A bonus's kind number is looked up in one table that supplies its picture, banner,
 * sound, points and weapon class, so a new kind needs a row there. An update draws a bonus, then
 * ages it, then tests it against the ships; a missile bonus appends a burst, which lives in its
 * own list and goes on without the bonus.
 */
#include "game/bonuses.h"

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

struct BonusKind {
    int kind;
    // A pointer to member, since the table is constexpr and the pictures are loaded at run time;
    // create_bonus applies it to pictures().
    kit::ImageRef GamePictures::*picture;
    const char* banner;  // also the sound's name
    int restart;
    int points;
    int weapon_class;  // the class a laser bonus raises the ship to; 0 for the others
};

constexpr BonusKind bonus_kinds[] = {
    {bonus_kind::life, &GamePictures::bonus_life, "Newlife", 0, 100, 0},
    {bonus_kind::missiles, &GamePictures::bonus_missile, "Armageddon", 1, 300, 0},
    {bonus_kind::laser1, &GamePictures::bonus_fire1, "LaserClass01", 1, 100, 2},
    {bonus_kind::laser2, &GamePictures::bonus_fire2, "LaserClass02", 1, 150, 3},
    {bonus_kind::laser3, &GamePictures::bonus_fire3, "LaserClass03", 1, 200, 4},
};

const BonusKind* find_kind(int kind) {
    for (const auto& k : bonus_kinds) {
        if (k.kind == kind) return &k;
    }
    return nullptr;
}

void announce(const BonusKind& k) {
    show_banner(k.banner, true);
    request_sound(k.banner, k.restart);
}

// Points come whether or not the ship gains: with weapon class 3 a laser1 bonus leaves the class
// alone and still adds 100.
void collect(const Bonus& bonus) {
    const BonusKind* k = find_kind(bonus.kind);
    if (!k) return;
    PlayState& p = play();
    if (k->weapon_class > 0) {
        // A class the ship already has gives the points silently.
        if (p.ship->weapon_class < k->weapon_class) {
            p.ship->weapon_class = k->weapon_class;
            announce(*k);
        }
    } else {
        if (bonus.kind == bonus_kind::life) p.lives += 1;
        if (bonus.kind == bonus_kind::missiles) create_burst(trunc_int(bonus.x), trunc_int(bonus.y));
        announce(*k);
    }
    add_score(k->points);
}

void draw_bonus(Bonus& bonus) {
    // One full swing of 2 pixels up and down takes 360 * 3 = 1080 ms.
    const float bob = static_cast<float>(sin_deg(game_ms() / 3) * 2);  // drawing only
    kit::set_blend(kit::blend_alpha);
    kit::set_color(255, 255, 255);
    kit::set_alpha(bonus.alpha);
    kit::set_rotation(0);
    kit::draw_image(bonus.image, bonus.x, bonus.y + bob, bonus.frame);
    step_animation(bonus);
    restore_draw_state();
}

void pick_up(Bonus& bonus) {
    world().ship_list.for_each([&](Ship& ship) {
        if (play().ship_active != 1 || !within(bonus, ship, 30)) return true;
        collect(bonus);
        world().bonus_list.remove(&bonus);
        // Ends the scan, so that one bonus is collected once even with several ships in reach.
        return false;
    });
}

void fire_ring(const MissileBurst& burst) {
    // The angles run 1, 13, 25 up to 349, which makes 30 missiles 12 degrees apart.
    for (int angle = 1; angle <= 360; angle += 12) {
        create_shot(trunc_int(burst.x), trunc_int(burst.y), angle, 0, 0, 4, shot_side::player, kit::blend_alpha);
    }
}

}  // namespace

void create_bonus(int x, int y, int kind) {
    auto bonus = std::make_shared<Bonus>();
    const BonusKind* k = find_kind(kind);
    // An unknown kind gets no picture, and picking it up gives nothing.
    if (k) bonus->image = pictures().*(k->picture);
    bonus->kind = kind;
    bonus->x = static_cast<float>(x);
    bonus->y = static_cast<float>(y);
    world().bonus_list.append(std::move(bonus));
}

void update_bonuses() {
    world().bonus_list.for_each([](Bonus& bonus) {
        draw_bonus(bonus);
        if (bonus.life_timer.expired()) {
            // From 1.0 this takes 100 updates, and the bonus can still be collected in all but the
            // last.
            bonus.alpha -= 0.01f;
            if (faded_out(bonus.alpha)) {
                world().bonus_list.remove(&bonus);
                return;  // gone: no longer there to be collected
            }
        }
        pick_up(bonus);
    });
}

void clear_bonuses() { world().bonus_list.clear(); }

void create_burst(int x, int y) {
    auto burst = std::make_shared<MissileBurst>();
    burst->image = pictures().burst;
    burst->x = static_cast<float>(x);
    burst->y = static_cast<float>(y);
    world().burst_list.append(std::move(burst));
}

void update_bursts() {
    world().burst_list.for_each([](MissileBurst& burst) {
        kit::set_blend(kit::blend_alpha);
        kit::set_color(255, 255, 255);
        kit::set_alpha(burst.alpha);
        kit::set_rotation(0);
        kit::draw_image(burst.image, burst.x, burst.y, 0);
        restore_draw_state();
        if (burst.ring_timer.expired()) {
            fire_ring(burst);
            burst.ring_timer = Timer(burst.ring_ms);
        }
        if (burst.fade_timer.expired()) {
            // The fade timer is not started again, so once it has run out every update takes a
            // step and the burst is gone after 20.
            burst.alpha -= 0.05f;
            if (faded_out(burst.alpha)) world().burst_list.remove(&burst);
        }
    });
}

void clear_bursts() { world().burst_list.clear(); }

}  // namespace quorvane
