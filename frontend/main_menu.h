// The main menu: the logo and five buttons over the level's turning backgrounds, with the
// high-score and name-entry windows it opens.
#pragma once

#include <array>
#include <memory>

#include "orbel/button.h"
#include "orbel/picture.h"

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
// Hides (1) or shows (0) the five buttons and the logo.
void hide_main_menu(int flag);

}  // namespace quorvane
