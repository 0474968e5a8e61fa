/*
 * Owns the object lists, runs one frame of play and builds each level. update_game() either
 * switches to the menu or advances everything once, and an empty rock count leads it into
 * setup_level(). setup_level() needs play().ship to exist, since it centres that ship and starts
 * its respawn effect.
 */
#include "game/world.h"

#include "frontend/main_menu.h"
#include "frontend/name_entry.h"
#include "frontend/options_window.h"
#include "frontend/score_table.h"
#include "frontend/score_window.h"
#include "game/backgrounds.h"
#include "game/geometry.h"
#include "game/play_input.h"
#include "game/play_state.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/time.h"
#include "shell/hud.h"
#include "shell/process_exit.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

struct BackgroundSet {
    const char* layer1;
    const char* layer2;
    const char* layer3;
};

// Indexed by a roll of 1 to 11.
constexpr BackgroundSet background_sets[] = {
    {"Back04", "Back02", "Back00"}, {"Back03", "Back07", "Back00"}, {"Back01", "Back00", "Back06"},
    {"Back07", "Back02", "Back00"}, {"Back05", "Back04", "Back00"}, {"Back06", "Back03", "Back00"},
    {"Back06", "Back04", "Back00"}, {"Back01", "Back02", "Back00"}, {"Back07", "Back01", "Back00"},
    {"Back03", "Back01", "Back00"}, {"Back03", "Back07", "Back00"},
};

void place_big_rocks(int n) {
    const int w = kit::screen_width();
    const int h = kit::screen_height();
    // The draws come in this order: r, the x spread, the y spread, then the rock's own.
    for (int i = 1; i <= n; ++i) {
        // Rocks sit 50 degrees apart around the centre, with separate rolls for the x and y
        // spread. For i = 1, a width of 800 and an x spread of 400, dx is 257 and the rock starts
        // at x = 143. Reordering the rolls would change the layout a given random sequence
        // produces.
        const int r = kit::rnd_int(w / 2, w);
        const int dx = trunc_int(cos_deg(50 * i) * kit::rnd_int(r / 2, r));
        const int dy = trunc_int(sin_deg(50 * i) * kit::rnd_int(r / 2, r));
        create_rock(w / 2 - dx, h / 2 + dy, 3);
    }
}

}  // namespace

World& world() {
    static World w;
    return w;
}

void update_game() {
    // Returning here skips the whole frame, so nothing moves or is drawn by play while the menu
    // takes over.
    if (pause_requested()) {
        shell().game_state = screen::menu;
        shell().resume_allowed = 1;
        hide_window(*score_window().window);
        hide_window(*name_window().window);
        cancel_options();
        return;
    }
    begin_play_frame();
    draw_level_backgrounds();
    update_bursts();
    update_shots();
    update_rocks();
    update_bonuses();
    update_aliens();
    // Shots have moved by now, so the ship is tested against their new positions, and anything it
    // fires is first drawn next frame.
    control_ships();
    update_explosions();
    draw_flashes();
    draw_banners();
    tick_score();
    draw_hud();
    if (play().rock_count == 0) {
        play().level += 1;
        setup_level(play().level);
    }
}

void setup_level(int n) {
    PlayState& p = play();
    kit::flush_keys();
    p.ship->respawn_effect = 1;
    p.ship_active = 0;
    center_ship();
    clear_aliens();
    clear_rocks();
    clear_shots();
    clear_bursts();
    clear_explosions();  // also the explosions of the aliens just cleared
    clear_bonuses();
    // The roll must match the table: 1 to 11 becomes index 0 to 10, so adding a set means raising
    // the upper limit too.
    const BackgroundSet& set = background_sets[kit::rnd_int(1, 11) - 1];
    p.back_layer1 = set.layer1;
    p.back_layer2 = set.layer2;
    p.back_layer3 = set.layer3;
    ready_level_backgrounds();
    place_big_rocks(n);
    kit::flush_keys();
    if (n > 1) show_banner("Nextlevel", true);
}

void quit_game() {
    clear_rocks();
    clear_shots();
    clear_explosions();
    clear_ships();
    clear_aliens();
    free_hud();
    clear_backgrounds();
    clear_banners();
    clear_flashes();
    clear_sound_bank();
    // Saving has to come before the table is cleared, or the scores would be gone by then.
    save_score_table_or_alert();
    clear_score_table();
    end_process(0);
}

}  // namespace quorvane
