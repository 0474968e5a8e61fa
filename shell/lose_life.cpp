#include <algorithm>

#include "frontend/main_menu.h"
#include "frontend/name_entry.h"
#include "frontend/score_table.h"
#include "game/backgrounds.h"
#include "game/play_input.h"
#include "game/play_state.h"
#include "game/ship.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "orbel/gadget.h"
#include "replay/recorder.h"
#include "shell/controls.h"
#include "shell/hud.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

// Not paced by the frame ticker; shows neither the field nor the HUD. A qualifying score gets the
// name entry over it; the screen ends only with Esc.
void run_game_over_screen(bool qualifies) {
    const int h = kit::screen_height();
    for (;;) {
        if (kit::close_requested()) {
            if (qualifies) insert_high_score();  // the score is the player's even if they leave now
            quit_game();
        }
        if (kit::key_hit(kit::vk::escape) != 0) break;
        kit::clear_screen();
        draw_level_backgrounds();
        draw_shade_bands(0.5f, 40);
        kit::draw_text("GAME OVER ... PRESS ESC TO CONTINUE", 50, static_cast<float>(h / 2));
        if (qualifies) {
            orbel::gui_frame();
            edit_player_name();
        }
        kit::flip_frame();
    }
}

void game_over() {
    stop_all_sounds();
    request_sound("YouAreDead", 0);
    flush_score();
    end_game();
    if (play_input().replaying) return;  // a replay ends here: no screen, no table
    const bool qualifies = is_new_high_score();
    if (qualifies) {
        hide_main_menu(1);
        show_window(*name_window().window);
        kit::flush_keys();
    }
    let_pad_drive_pointer(true);  // the name entry's keys, and B or Start as Esc
    run_game_over_screen(qualifies);
    if (qualifies) {
        insert_high_score();
        hide_main_menu(0);
    }
    shell().game_state = screen::new_game;
}

}  // namespace

void lose_life() {
    PlayState& p = play();
    kit::flush_keys();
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
    kit::flush_keys();
}

}  // namespace quorvane
