// The game pad in the running game: steering, firing and Start in play, and the pointer it
// drives in the menu, its windows and the name entry.
#include <stdexcept>

#include "frontend/main_menu.h"
#include "frontend/name_entry.h"
#include "frontend/options_window.h"
#include "frontend/score_table.h"
#include "game/ship.h"
#include "game_fixture.h"
#include "shell/settings.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;
namespace pad = kit::pad;

// Scripts a headless pad, lets the game run frames, and then reads the outcome from the ship,
// shell, world and settings. Pad input is set before the frames that are to see it, and a held
// axis or button stays held until the test lets it go. Steering and firing run control_ships
// through pass_frames, while the menu tests switch the shell to the menu and run whole frames.
// There steer_pointer_to brings the pointer over a gadget and a tap of A clicks it. The game-over
// test works from a flip callback instead.
class PadPlayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Settings outlive a test, and one test here sets gamepad to 0, so each starts again from
        // the defaults.
        settings() = Settings{};
        hide_window(*options_window().window);
        kit::set_pad_pointer(false);  // as in play
        hl::connect_pad(true);
    }
    // Holds the pointer's stick towards the gadget's middle until the pointer is over it.
    static void steer_pointer_to(const orbel::Gadget& gadget) {
        // The distance is measured afresh each frame, so no pointer speed is assumed. The bound
        // turns a pointer that stalls into a failure instead of a hang.
        for (int i = 0; i < 2000; ++i) {
            const int dx = gadget.screen_x + gadget.width / 2 - kit::mouse_x();
            const int dy = gadget.screen_y + gadget.height / 2 - kit::mouse_y();
            if (std::abs(dx) <= 3 && std::abs(dy) <= 3) {
                // Both axes are centred before the last frame, or the pointer would drift off the
                // gadget again.
                hl::set_pad_axis(pad::left_x, 0);
                hl::set_pad_axis(pad::left_y, 0);
                frames(1);  // the player sees the pointer over the gadget before pressing
                return;
            }
            // Full tilt far away, gently close by.
            hl::set_pad_axis(pad::left_x, dx == 0 ? 0 : (std::abs(dx) > 40 ? 1.0f : 0.4f) * (dx > 0 ? 1 : -1));
            // With the middle at y 210 and the pointer at 150, dy is 60 and the tilt 1.0; at 175
            // it is 35 and the tilt 0.4, which keeps the pointer from jumping across the 3-pixel
            // window.
            hl::set_pad_axis(pad::left_y, dy == 0 ? 0 : (std::abs(dy) > 40 ? 1.0f : 0.4f) * (dy > 0 ? 1 : -1));
            frames(1);
        }
        throw std::runtime_error("the pointer never reached the gadget");
    }
};

TEST_F(PadPlayTest, StickAndDpadSteerLikeTheArrowKeys) {
    struct Case {
        int axis;  // -1: a D-pad button instead
        float value;
        int button;
        int first_cell;
        int turn, climb;  // the signs of the turn speed and of the upward speed after one frame
    };
    for (const Case c : {Case{pad::left_x, 1.0f, -1, 11, 1, 0}, Case{-1, 0, pad::dpad_left, 16, -1, 0},
                         Case{pad::left_y, -1.0f, -1, 1, 0, 1}, Case{-1, 0, pad::dpad_down, 6, 0, -1}}) {
        // Speed or an engine sound left from the case before would spoil the signs and the count
        // of one start.
        empty_field();
        if (c.axis >= 0) hl::set_pad_axis(c.axis, c.value);
        if (c.button >= 0) hl::press_pad_button(c.button);
        pass_frames(1, control_ships);
        EXPECT_EQ(ship().frame, c.first_cell) << c.first_cell;
        EXPECT_EQ(starts_of("ShipEngine"), 1) << c.first_cell;
        const auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
        EXPECT_EQ(sign(ship().turn_speed), c.turn) << c.first_cell;
        // Screen y grows downwards, so climbing is a negative vy: the stick at -1.0 must give a
        // climb of 1.
        EXPECT_EQ(sign(-ship().vy), c.climb) << c.first_cell;
        if (c.axis >= 0) hl::set_pad_axis(c.axis, 0);
        if (c.button >= 0) hl::release_pad_button(c.button);
    }
}

TEST_F(PadPlayTest, AOrTheRightTriggerFiresAndOnlyAFreshPressEndsTheUntouchablePhase) {
    for (const bool trigger : {false, true}) {
        empty_field();
        const auto press = [&](bool down) {
            if (trigger) {
                hl::set_pad_axis(pad::trigger_right, down ? 1.0f : 0.0f);
            } else if (down) {
                hl::press_pad_button(pad::a);
            } else {
                hl::release_pad_button(pad::a);
            }
        };
        // Held across a level start (which flushes the keys): it fires but leaves the ship untouchable.
        wait_slots(23);  // past the fire interval of the new ship
        press(true);
        // The flush comes after the press, so the button is still held but its press is no longer
        // fresh.
        kit::flush_keys();
        play().ship_active = 0;
        pass_frames(1, control_ships);
        EXPECT_EQ(world().shot_list.size(), 1u) << trigger;
        EXPECT_EQ(play().ship_active, 0) << trigger;
        // Without this release the next press would be no new one, and ship_active would stay 0.
        press(false);
        wait_slots(23);  // past the fire interval
        press(true);
        pass_frames(1, control_ships);
        EXPECT_EQ(world().shot_list.size(), 2u) << trigger;
        EXPECT_EQ(play().ship_active, 1) << trigger;
        press(false);
    }
}

TEST_F(PadPlayTest, StartLeavesPlayAndBOrStartResumesFromTheMenu) {
    frames(1);
    hl::tap_pad_button(pad::start);
    frames(1);
    ASSERT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(shell().resume_allowed, 1);
    frames(1);
    hl::tap_pad_button(pad::b);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::playing);
}

TEST_F(PadPlayTest, WithTheGamepadSwitchedOffThePadDoesNothing) {
    settings().gamepad = 0;
    hl::press_pad_button(pad::a);
    hl::set_pad_axis(pad::left_x, 1.0f);
    hl::tap_pad_button(pad::start);
    frames(3);
    EXPECT_EQ(shell().game_state, screen::playing);
    EXPECT_TRUE(world().shot_list.empty());
    EXPECT_EQ(ship().turn_speed, 0);

    shell().game_state = screen::menu;
    // The stick is still fully right from above, so a pad that still drove the pointer would move
    // x away from 10.
    hl::move_pointer(10, 10);
    frames(5);
    EXPECT_EQ(kit::mouse_x(), 10);
}

TEST_F(PadPlayTest, ThePointerMovesAndClicksInTheMenuAndItsWindows) {
    shell().game_state = screen::menu;
    hl::move_pointer(0, 0);
    frames(1);
    steer_pointer_to(*main_menu().options);
    hl::tap_pad_button(pad::a);
    frames(2);
    EXPECT_EQ(options_window().window->hidden, 0);
    steer_pointer_to(*options_window().hud_line);
    hl::tap_pad_button(pad::a);
    frames(2);
    EXPECT_EQ(settings().show_hud_line, 0);
    steer_pointer_to(*options_window().cancel);
    hl::tap_pad_button(pad::a);
    frames(2);
    EXPECT_EQ(options_window().window->hidden, 1);
    // The click had already changed the live setting to 0; Cancel must bring back the 1 from
    // before the window opened.
    EXPECT_EQ(settings().show_hud_line, 1);
}

TEST_F(PadPlayTest, TheNameEntryIsTypedWithThePadAndBEndsTheGameOverScreen) {
    shell().player_name = "";
    play().lives = 1;
    // Beating the top entry by 250 earns a place in the table, and so the name entry.
    add_score(score_table().entries.front().score + 250);
    // The screen runs its own loop: the pad is scripted from its flips.
    int flips = 0;
    const auto key_q = [] {
        for (const auto& child : name_window().window->children.snapshot())
            if (child->text == "Q") return child;
        throw std::runtime_error("no Q key");
    }();
    // Each flip takes one step, so A is down on one flip and up on a later one. The flip that
    // finds the pointer within 3 pixels on both axes also centres the stick before moving on to
    // the press.
    enum class Step { to_key, press, release, leave, done } step = Step::to_key;
    hl::on_flip([&](int) {
        if (++flips > 3000) throw std::runtime_error("the game-over screen never ended");
        const int dx = key_q->screen_x + key_q->width / 2 - kit::mouse_x();
        const int dy = key_q->screen_y + key_q->height / 2 - kit::mouse_y();
        switch (step) {
            case Step::to_key:
                hl::set_pad_axis(pad::left_x, std::abs(dx) <= 3 ? 0 : (dx > 0 ? 0.6f : -0.6f));
                hl::set_pad_axis(pad::left_y, std::abs(dy) <= 3 ? 0 : (dy > 0 ? 0.6f : -0.6f));
                if (std::abs(dx) <= 3 && std::abs(dy) <= 3) step = Step::press;
                break;
            case Step::press: hl::press_pad_button(pad::a); step = Step::release; break;
            case Step::release: hl::release_pad_button(pad::a); step = Step::leave; break;
            case Step::leave: hl::tap_pad_button(pad::b); step = Step::done; break;
            case Step::done: break;
        }
    });
    destroy_ship(ship());
    lose_life();
    // The callback holds references to this test's locals, so it must be gone before they are.
    hl::on_flip(nullptr);
    EXPECT_EQ(shell().player_name, "Q");
    EXPECT_EQ(shell().game_state, screen::new_game);
}

}  // namespace
}  // namespace quorvane::testing
