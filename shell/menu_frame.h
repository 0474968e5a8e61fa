#pragma once

namespace quorvane {

// The menu screen: for now the level's backdrop with an invitation to start a game with Enter.
void menu_frame();
// What the menu's new game does: a fresh play state on level 1, keeping the ship in play.
void start_new_game();

}  // namespace quorvane
