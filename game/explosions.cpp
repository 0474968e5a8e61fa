/*
 * Plays each blast where it was created, at a fixed scale and angle, and drops it from the list
 * when its cells are through.
 */
#include "game/explosions.h"

#include "game/draw_state.h"
#include "game/looks.h"
#include "game/pictures.h"
#include "game/world.h"
#include "kit/time.h"

namespace quorvane {

void create_explosion(int x, int y, int cells, float scale) {
    auto e = std::make_shared<Explosion>();
    e->image = pictures().explosion;
    e->frame_count = cells;
    e->x = static_cast<float>(x);
    e->y = static_cast<float>(y);
    e->scale = scale;
    // Taken from the looks generator so that the angle does not shift the gameplay random numbers.
    e->rotation = static_cast<float>(looks_random().rnd_int(360, 1));
    world().explosion_list.append(std::move(e));
}

void update_explosions() {
    world().explosion_list.for_each([](Explosion& e) {
        kit::set_alpha(1);
        kit::set_blend(kit::blend_additive);
        kit::set_scale(e.scale, e.scale);
        kit::set_rotation(e.rotation);
        kit::draw_image(e.image, e.x, e.y, e.frame);
        // The cell is drawn before the step, so a blast of 20 cells shows 0 to 19 and is removed
        // at 20, after at least 400 ms.
        if (e.anim_timer.expired()) {
            e.frame += 1;
            if (e.frame >= e.frame_count) world().explosion_list.remove(&e);
            e.anim_timer = Timer(e.anim_ms);
        }
        restore_draw_state();
    });
}

void clear_explosions() { world().explosion_list.clear(); }

}  // namespace quorvane
