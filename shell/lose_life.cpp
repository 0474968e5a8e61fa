#include <algorithm>

#include "game/backgrounds.h"
#include "game/play_state.h"
#include "game/ship.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "shell/hud.h"
#include "shell/keys.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

// Not paced by the frame ticker; shows neither the field nor the HUD.
void run_game_over_screen() {
    const int h = kit::screen_height();
    for (;;) {
        if (kit::close_requested()) quit_game();
        if (kit::key_hit(kit::vk::escape) != 0) break;
        kit::clear_screen();
        draw_level_backgrounds();
        draw_shade_bands(0.5f, 40);
        kit::draw_text("GAME OVER ... PRESS ESC TO CONTINUE", 50, static_cast<float>(h / 2));
        kit::flip_frame();
    }
}

void game_over() {
    stop_all_sounds();
    request_sound("YouAreDead", 0);
    flush_score();
    // A score that enters the high-score table gets the name entry on this screen, and is
    // inserted after it, once the front end keeps the table.
    run_game_over_screen();
    shell().game_state = screen::new_game;
}

}  // namespace

void lose_life() {
    PlayState& p = play();
    flush_pending_keys();
    p.ship_active = 0;
    p.lives = std::clamp(p.lives - 1, 0, p.max_lives);
    if (p.lives > 0) {
        new_ship();
        center_ship();
        reset_ship_weapon();
        p.ship->respawn_effect = 1;
    } else {
        game_over();
    }
    flush_pending_keys();
}

}  // namespace quorvane
