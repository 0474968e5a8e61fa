#include "shell/startup.h"

#include <algorithm>
#include <string_view>

#include "frontend/main_menu.h"
#include "frontend/score_table.h"
#include "game/backgrounds.h"
#include "game/pictures.h"
#include "game/play_state.h"
#include "game/ship.h"
#include "game/world.h"
#include "kit/assets.h"
#include "kit/graphics.h"
#include "kit/system.h"
#include "kit/time.h"
#include "orbel/toolkit.h"
#include "shell/hud.h"
#include "shell/intro.h"
#include "shell/settings.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

constexpr std::string_view game_assets[] = {
    "Alien_Ship01.png",
    "Player_Ship.png",
    "Gfx/Laser01.png", "Gfx/Laser02.png", "Gfx/Laser03.png",
    "Gfx/Missil01.png",
    "Explode01.png",
    "Asteroid.png",
    "Respawn.png",
    "Bonus_Life.png", "Bonus_Missil.png", "Bonus_Fire01.png", "Bonus_Fire02.png", "Bonus_Fire03.png",
    "Gfx/Game_Logo.png",
    "Gfx/IntroBack03.jpg",
    "Gfx/Background00.jpg", "Gfx/Background01.jpg", "Gfx/Background02.jpg", "Gfx/Background03.jpg",
    "Gfx/Background04.jpg", "Gfx/Background05.jpg", "Gfx/Background06.jpg", "Gfx/Background07.jpg",
    "Gfx/FlashScreen.jpg",
    "Gfx/Msg_Laser01.png", "Gfx/Msg_Laser02.png", "Gfx/Msg_Laser03.png", "Gfx/Msg_Newlife.png",
    "Gfx/Msg_Nextlevel.png", "Gfx/Msg_Armageddon.png", "Gfx/Msg_AlienAttack.png",
    "Sounds/Sound_Intro.ogg", "Sounds/Sound_Explode.ogg", "Sounds/Sound_Laser01.ogg", "Sounds/Sound_Ship01.ogg",
    "Sounds/Sound_Respawn.ogg", "Sounds/Sound_SpeakDead.ogg", "Sounds/Sound_Warning.ogg",
    "Sounds/Sound_NewGame.ogg", "Sounds/Sound_ExitGame.ogg", "Sounds/Sound_Options.ogg",
    "Sounds/Sound_Credits.ogg", "Sounds/Sound_HighScores.ogg", "Sounds/Sound_LaserClassOne.ogg",
    "Sounds/Sound_LaserClassTwo.ogg", "Sounds/Sound_LaserClassThree.ogg", "Sounds/Sound_Newlife.ogg",
    "Sounds/Sound_Armageddon.ogg", "Sounds/Sound_AlienAttack.ogg",
    "Hud_PlayerShip.png",
    "EUROSTI2.TTF",
};

}  // namespace

void register_game_assets() {
    const auto files = kit::embedded_files();
    for (std::string_view name : game_assets) {
        auto file = std::find_if(files.begin(), files.end(), [&](const kit::EmbeddedFile& f) { return f.name == name; });
        // A file missing from the build registers nothing; loading it then gives an empty object.
        if (file != files.end()) kit::register_asset(std::string(name), file->bytes.data(), file->bytes.size());
    }
}

void init_shell() {
    load_sound_bank();
    new_ship();
    load_hud();
    // The toolkit's own loops (the message box) draw the menu's backdrop, keep the frame pace
    // and quit like the main loop does when the system asks the program to close.
    orbel::gui_start(1, 1,
                     {[] {
                          draw_level_backgrounds();
                          draw_shade_bands(0.5f, 40);
                      },
                      [] { wait_ticker(shell().frame_ticker); }, [] { quit_game(); }});
    build_main_menu();
    shell().game_state = screen::menu;
}

void open_game() {
    kit::set_graphics_flags(2);
    play().max_lives = play().lives;
    world() = World{};
    register_game_assets();
    load_game_pictures();
    play().score_tick_timer = Timer(6);
    const Settings saved = read_settings(settings_file_name);
    kit::open_graphics(800, 600, saved.full_screen == 1 ? 32 : 0, 75);  // depth 0: a window
    apply_settings(saved);
    kit::seed_rnd(kit::varying_seed());
    shell().frame_ticker = create_ticker(75);
}

void run_startup() {
    open_game();
    init_shell();
    load_score_table();
    // A display server that ends under the game (a logout, a crash) still leaves the table saved.
    kit::set_display_lost_action([] { save_score_table(); });
    play_intro();
}

}  // namespace quorvane
