// The screen state of the shell: which screen the main loop runs, and the loop's ticker.
#pragma once

#include <string>

#include "shell/timer.h"

namespace quorvane {

namespace screen {
inline constexpr int playing = 10;
inline constexpr int menu = 20;
inline constexpr int new_game = 30;  // a new game starts on the next frame (after a game over)
}  // namespace screen

struct ShellState {
    int game_state = screen::playing;  // the start-up sets the menu before the first frame
    int resume_allowed = 0;            // a game was left with Esc, so Esc in the menu resumes it
    std::string player_name = "DEFAULT_PLAYER";
    Ticker frame_ticker;
};

ShellState& shell();

}  // namespace quorvane
