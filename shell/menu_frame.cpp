/*
 * Draws the menu's backdrop and invitation each frame and turns key presses into a change of
 * game_state. Enter resets the play state and sets up level 1 before play begins; Escape changes
 * the state alone, so the game left behind goes on as it was.
 */
#include "shell/menu_frame.h"

#include <string_view>

#include "game/backgrounds.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "shell/hud.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {

void start_new_game() {
    request_sound("NewGame", 1);
    reset_play_state();
    setup_level(1);
    shell().game_state = screen::playing;
}

void menu_frame() {
    ShellState& s = shell();
    // Play resumes on the next frame; this one is still a menu frame.
    if (s.resume_allowed == 1 && kit::key_hit(kit::vk::escape) == 1) s.game_state = screen::playing;
    draw_level_backgrounds();
    draw_shade_bands(0.5f, 40);
    constexpr std::string_view invitation = "PRESS ENTER TO START A NEW GAME";
    kit::set_font(hud().font);
    kit::draw_text(invitation, static_cast<float>(kit::screen_width() / 2 - kit::text_width(invitation) / 2),
                   static_cast<float>(kit::screen_height() / 2));
    // Checked after Escape and without regard to it, so with both pressed in one frame a new game
    // starts.
    if (kit::key_hit(kit::vk::enter) != 0) start_new_game();
}

}  // namespace quorvane
