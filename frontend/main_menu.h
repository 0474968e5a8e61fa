// The main menu: the logo and five buttons over the level's turning backgrounds, with the
// high-score and name-entry windows it opens.
#pragma once

#include <array>
#include <memory>

#include "orbel/button.h"
#include "orbel/picture.h"
#include "orbel/window.h"

namespace quorvane {

struct MainMenu {
    std::shared_ptr<orbel::Button> new_game, high_scores, options, credits, exit;
    std::shared_ptr<orbel::Picture> logo;
};

MainMenu& main_menu();

// The credits shown by "Credits", lines separated by "|".
extern const char* const credits_text;

// The five buttons and the logo, then the high-score and name-entry windows.
void build_main_menu();
// One frame of the menu screen.
void menu_frame();
// The menu's "New Game": a fresh play state on level 1, keeping the ship in play.
void start_new_game();
// Shows a window the player is to use at once: on top and active, so its buttons take the
// first click.
void show_window(orbel::Window& window);
// Hides a window and gives the activation back to the menu on the desktop.
void hide_window(orbel::Window& window);
// Hides (1) or shows (0) the five buttons and the logo.
void hide_main_menu(int flag);

}  // namespace quorvane
