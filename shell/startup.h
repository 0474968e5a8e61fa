// Everything between the process start and the first frame of the main loop.
#pragma once

namespace quorvane {

// The start-up sequence on an initialised platform: open_game, init_shell and the intro.
void run_startup();
// The start-up up to the loading sequence: assets, pictures, screen, random seed and ticker.
void open_game();
// The loading sequence, the toolkit and the menu with its windows; leaves the menu as the screen
// to show.
void init_shell();
// Registers the game's embedded files under their asset names, in the order of the asset table.
void register_game_assets();

}  // namespace quorvane
