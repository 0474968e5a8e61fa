#include "frontend/main_menu.h"

#include "frontend/name_entry.h"
#include "frontend/options_window.h"
#include "frontend/score_window.h"
#include "game/backgrounds.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "orbel/message_box.h"
#include "orbel/toolkit.h"
#include "replay/recorder.h"
#include "shell/hud.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {

const char* const credits_text =
    "Code/Gfx/Sound :|The Quorvane team| |Menus drawn with the Orbel GUI toolkit|quorvane.example| |";

MainMenu& main_menu() {
    static MainMenu menu;
    return menu;
}

void build_main_menu() {
    MainMenu& m = main_menu();
    const int x = kit::screen_width() / 2 - 80, y = kit::screen_height() / 2;
    m.new_game = orbel::Button::create(nullptr, "New Game", x, y, 160);
    m.high_scores = orbel::Button::create(nullptr, "High Scores", x, y + 30, 160);
    m.options = orbel::Button::create(nullptr, "Options", x, y + 60, 160);
    m.credits = orbel::Button::create(nullptr, "Credits", x, y + 90, 160);
    m.exit = orbel::Button::create(nullptr, "Exit", x, y + 120, 160);
    m.logo = orbel::Picture::create(nullptr, "incbin::Gfx/Game_Logo.png", kit::screen_width() / 2 - 320, 50, 640, 244,
                                    0, kit::blend_alpha);
    build_score_window();
    build_name_window();
    build_options_window();
    // The windows just built are hidden; the menu on the desktop is what the player sees, so it
    // takes the first click rather than spending it on activation.
    orbel::toolkit().desktop->activate();
}

void start_new_game() {
    request_sound("NewGame", 1);
    reset_play_state();
    begin_game();
    setup_level(1);
    shell().game_state = screen::playing;
}

void show_window(orbel::Window& window) {
    window.hidden = 0;
    window.activate();
}

namespace {
// The menu on the desktop takes the next click itself rather than spending it on activation.
void give_activation_to_desktop() {
    orbel::toolkit().desktop->activate();
}
}  // namespace

void hide_window(orbel::Window& window) {
    window.hidden = 1;
    give_activation_to_desktop();
}

void hide_main_menu(int flag) {
    const MainMenu& m = main_menu();
    const orbel::GadgetRef parts[] = {m.new_game, m.high_scores, m.options, m.credits, m.exit, m.logo};
    for (const auto& part : parts) part->hidden = flag;
}

void menu_frame() {
    ShellState& s = shell();
    MainMenu& m = main_menu();
    ScoreWindow& scores = score_window();
    // Play resumes on the next frame; this one is still a menu frame.
    // An Esc that closes the options' open list stays in the menu.
    if (s.resume_allowed == 1 && orbel::app_escape_hits() == 1) s.game_state = screen::playing;
    draw_level_backgrounds();
    draw_shade_bands(0.5f, 40);
    orbel::gui_frame();

    if (m.new_game->clicked()) start_new_game();
    if (m.high_scores->clicked()) {
        request_sound("HighScores", 1);
        forget_row_choice();
        show_window(*scores.window);
    }
    if (m.options->clicked()) {
        request_sound("Options", 1);
        open_options();
    }
    if (m.credits->clicked()) {
        request_sound("Credits", 1);
        orbel::message_box("About Quorvane", credits_text, orbel::buttons::ok, orbel::icon::ask);
        give_activation_to_desktop();
    }
    if (m.exit->clicked()) {
        request_sound("ExitGame", 1);
        quit_game();
    }
    options_frame();
    if (scores.ok->clicked()) hide_window(*scores.window);
    choose_score_row();
    if (scores.watch->clicked()) watch_chosen_row();
    if (scores.get_online->clicked()) show_online_scores();
    if (scores.send_best->clicked()) {
        send_best_score();
        show_online_scores();
    }
}

}  // namespace quorvane
