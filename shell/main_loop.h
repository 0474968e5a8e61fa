// The frame loop after the start-up, and the loss of a life with its game-over screen.
#pragma once

namespace quorvane {

// One frame: the screen of game_state, then the ticker and the flip. A close request from the
// system quits the game (saving what quit_game saves) instead of being lost.
void main_loop_frame();
[[noreturn]] void run_main_loop();

// Called from inside the gameplay pass that destroyed the ship; with no life left it runs the
// game-over screen as a loop of its own before returning to that pass.
void lose_life();

}  // namespace quorvane
