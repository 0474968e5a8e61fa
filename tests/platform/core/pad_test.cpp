// The game pad as the input operations report it: buttons, axes read as buttons, hot-plug, and
// the pad driving the pointer.
#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/headless.h"
#include "kit/input.h"

namespace hl = kit::headless;
namespace pad = kit::pad;

// Plugs in a pad on the headless platform before each test, so every test starts with
// kit::pad_connected() true. No window is opened here; the pointer test opens its own.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::init_headless_platform();
        hl::connect_pad(true);
    }
    // The pointer test sets an axis once and then flips frames, as the held stick moves the
    // pointer while frames go by.
    static void run_frames(int n) {
        for (int i = 0; i < n; ++i) kit::flip_frame();
    }
};

TEST_F(PadTest, ButtonsCountPressesAndFlushKeysForgetsThem) {
    EXPECT_TRUE(kit::pad_connected());
    hl::tap_pad_button(pad::a);
    hl::tap_pad_button(pad::a);
    hl::press_pad_button(pad::start);
    // Reading the count also clears it: two taps give 2, and the next read gives 0.
    EXPECT_EQ(kit::pad_hit(pad::a), 2);
    EXPECT_EQ(kit::pad_hit(pad::a), 0);
    EXPECT_TRUE(kit::pad_down(pad::start));
    // Start was pressed but its count not yet read, so the flush has a waiting press to drop.
    kit::flush_keys();
    EXPECT_EQ(kit::pad_hit(pad::start), 0);
    EXPECT_TRUE(kit::pad_down(pad::start));  // still held
    // The two indices just outside the valid range, one on each side: pressing or asking about
    // them must have no effect.
    for (int bad : {-1, pad::button_count}) {
        hl::press_pad_button(bad);
        EXPECT_EQ(kit::pad_hit(bad), 0);
        EXPECT_FALSE(kit::pad_down(bad));
    }
}

// Traced for -0.6 on left_x: -0.3 does not press, -0.6 does, -0.42 keeps it held, and going back
// to -0.6 adds no second press. So the level that presses lies further out than the one that lets
// go.
TEST_F(PadTest, SticksAndTriggersReadAsButtonsWithoutChatter) {
    struct Case {
        int axis;
        float value;
        int button;
    };
    for (const Case c : {Case{pad::left_x, -0.6f, pad::stick_left}, Case{pad::left_x, 0.6f, pad::stick_right},
                         Case{pad::left_y, -0.6f, pad::stick_up}, Case{pad::left_y, 0.6f, pad::stick_down},
                         Case{pad::trigger_right, 0.6f, pad::right_trigger}}) {
        hl::set_pad_axis(c.axis, c.value * 0.5f);  // not far enough
        EXPECT_FALSE(kit::pad_down(c.button)) << c.button;
        hl::set_pad_axis(c.axis, c.value);
        hl::set_pad_axis(c.axis, c.value * 0.7f);  // eased back a little: still held, no new press
        hl::set_pad_axis(c.axis, c.value);
        EXPECT_TRUE(kit::pad_down(c.button)) << c.button;
        EXPECT_EQ(kit::pad_hit(c.button), 1) << c.button;
        // Centring the axis also resets it for the next case, since two cases in a row share the
        // same stick axis.
        hl::set_pad_axis(c.axis, 0);
        EXPECT_FALSE(kit::pad_down(c.button)) << c.button;
    }
    hl::set_pad_axis(pad::trigger_left, -1.0f);  // a trigger never goes below 0
    EXPECT_EQ(kit::pad_axis(pad::trigger_left), 0.0f);
    hl::set_pad_axis(pad::left_x, -7.0f);
    EXPECT_EQ(kit::pad_axis(pad::left_x), -1.0f);
}

TEST_F(PadTest, UnpluggingLetsGoOfEverything) {
    // With pointer mode on, the held A button is also mouse button 1, so unplugging has to let go
    // of both.
    kit::set_pad_pointer(true);
    hl::press_pad_button(pad::a);
    hl::set_pad_axis(pad::left_x, 1.0f);
    EXPECT_TRUE(kit::mouse_down(1));
    hl::connect_pad(false);
    EXPECT_FALSE(kit::pad_connected());
    EXPECT_FALSE(kit::pad_down(pad::a));
    EXPECT_FALSE(kit::pad_down(pad::stick_right));
    EXPECT_EQ(kit::pad_axis(pad::left_x), 0.0f);
    // The pad's own state is gone at once; the mouse button is checked after a flip.
    kit::flip_frame();
    EXPECT_FALSE(kit::mouse_down(1));
}

TEST_F(PadTest, PointerModeMovesThePointerWithASpeedCurveAndClicksWithA) {
    kit::open_graphics(800, 600, 32, 75);
    hl::move_pointer(400, 300);
    hl::set_pad_axis(pad::left_x, 1.0f);
    run_frames(10);
    EXPECT_EQ(kit::mouse_x(), 400);  // the mode is off by default

    kit::set_pad_pointer(true);
    hl::set_pad_axis(pad::left_x, 0.15f);  // inside the dead zone
    run_frames(10);
    EXPECT_EQ(kit::mouse_x(), 400);

    hl::set_pad_axis(pad::left_x, 0.5f);
    run_frames(10);
    const int half_push = kit::mouse_x() - 400;
    hl::set_pad_axis(pad::left_x, -1.0f);
    run_frames(10);
    // The second run starts at 400 + half_push, so the distance to the left is that start minus
    // the present x.
    const int full_push = half_push + 400 - kit::mouse_x();
    EXPECT_GT(half_push, 0);
    EXPECT_GT(full_push, 4 * half_push);  // the speed grows faster than the push

    // left_x is still at -1, so the pointer runs into the bottom left corner; 599 is the last row
    // of 600.
    hl::set_pad_axis(pad::left_y, 1.0f);
    run_frames(200);
    EXPECT_EQ(kit::mouse_x(), 0);  // kept on the screen
    EXPECT_EQ(kit::mouse_y(), 599);

    hl::tap_pad_button(pad::a);
    EXPECT_EQ(kit::mouse_hit(1), 1);
    hl::tap_pad_button(pad::b);
    hl::tap_pad_button(pad::start);
    // B and Start each count as one press of Escape.
    EXPECT_EQ(kit::key_hit(kit::vk::escape), 2);

    hl::press_pad_button(pad::a);
    EXPECT_TRUE(kit::mouse_down(1));
    EXPECT_EQ(kit::mouse_hit(1), 1);
    kit::set_pad_pointer(false);  // what the pad held as the mouse button is let go
    kit::flip_frame();
    EXPECT_FALSE(kit::mouse_down(1));
    hl::release_pad_button(pad::a);
    // With the mode off, a fresh tap of A no longer reaches the mouse.
    hl::tap_pad_button(pad::a);
    EXPECT_EQ(kit::mouse_hit(1), 0);
}
