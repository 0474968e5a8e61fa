/*
 * Runs the shell as a state machine: each frame clears the screen, dispatches on game_state, waits
 * for the ticker and flips. The screens change game_state themselves, so a new state is dispatched
 * from the next frame on. That state lives in one object shared through shell().
 */
#include "shell/main_loop.h"

#include "frontend/main_menu.h"
#include "game/play_state.h"
#include "game/ship.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "replay/recorder.h"
#include "shell/controls.h"
#include "shell/shell_state.h"

namespace quorvane {
namespace {

void start_game_after_game_over() {
    reset_play_state();
    new_ship();
    center_ship();
    begin_game();
    // The level is read from the play state, so this has to follow the reset above.
    setup_level(play().level);
    shell().game_state = screen::playing;
}

}  // namespace

ShellState& shell() {
    static ShellState s;
    return s;
}

void main_loop_frame() {
    if (kit::close_requested()) quit_game();
    kit::clear_screen();
    switch (shell().game_state) {
        case screen::playing: update_game(); break;
        case screen::menu: menu_frame(); break;
        case screen::new_game: start_game_after_game_over(); break;
        default: break;
    }
    // For the pad's input arriving with the flip, as the next frame will use it.
    let_pad_drive_pointer(shell().game_state != screen::playing);
    // This also ends the frame slot, so the gameplay clock moves on once per pass, whichever state
    // was run.
    wait_ticker(shell().frame_ticker);
    kit::flip_frame();
}

void run_main_loop() {
    for (;;) main_loop_frame();
}

}  // namespace quorvane
