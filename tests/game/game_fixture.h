// Runs the real game on the headless backend: one start-up per test program, then every test
// starts from a fresh field with a seeded random generator.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "game/pictures.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "message_boxes.h"
#include "orbel/gadget.h"
#include "shell/hud.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"
#include "shell/startup.h"

namespace quorvane::testing {

using test_support::button_in;
using test_support::message_box_answerer;

// Thrown by quit_game's ending instead of leaving the test process.
struct ProcessEnded {
    int code;
};

// Every subsystem's state back to its values at process start; quitting throws ProcessEnded.
void reset_game_state();
// A fresh platform and fresh game state, then the whole start-up, in a fresh working folder.
void start_game_from_scratch();
// The same in the working folder as it is: what the last run saved is read back.
void restart_game();

class GameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The play screen on level 1 with no rock, an active ship at the centre and the given seed.
    static void empty_field(int seed = 1);
    static void frames(int n);  // main loop frames
    // A press and a release over the gadget, a frame each, as the player's mouse makes them (after
    // a frame that places a gadget just shown).
    static void click(const orbel::Gadget& gadget);
    // A quick click (a tap, or xdotool's click): the press and the release arrive between two frames.
    static void quick_click(const orbel::Gadget& gadget);
    // Runs one gameplay pass (or any drawing) as a frame of its own: it ends a frame slot of the
    // gameplay clock, and the flip advances the kit's clock.
    template <typename Pass>
    static void pass_frames(int n, Pass&& pass) {
        for (int i = 0; i < n; ++i) {
            pass();
            end_frame_slot();
            kit::flip_frame();
        }
    }
    // Lets gameplay time pass without a frame of play (timers run out).
    static void wait_slots(int n) { game_clock().slot += n; }
    // Objects that stay where they are put.
    static Rock& parked_rock(int x, int y, int size);
    static Shot& parked_shot(int x, int y, int side, int kind = 1);
    static Ship& ship() { return *play().ship; }

    static std::vector<kit::headless::DrawCall> draws_of(const kit::ImageRef& image);
    static std::vector<kit::headless::DrawCall> texts();
    // How many times the named sound was started since the last clear.
    static int starts_of(std::string_view sound_name);
    static const Overlay& banner(std::string_view name);
    static const Overlay& flash();
};

}  // namespace quorvane::testing
