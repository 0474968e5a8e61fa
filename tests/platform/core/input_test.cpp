#include <gtest/gtest.h>

#include <csignal>

#include "core/quit_signals.h"
#include "kit/headless.h"
#include "kit/input.h"
#include "kit/time.h"

namespace hl = kit::headless;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { hl::init_headless_platform(); }
};

TEST_F(InputTest, KeyHitCountsPressesSinceTheLastQueryOfThatKey) {
    hl::tap_key(kit::vk::space);
    hl::tap_key(kit::vk::space);
    hl::tap_key(kit::vk::enter);
    EXPECT_EQ(kit::key_hit(kit::vk::space), 2);
    EXPECT_EQ(kit::key_hit(kit::vk::space), 0);
    EXPECT_EQ(kit::key_hit(kit::vk::enter), 1);  // another key keeps its own count
}

TEST_F(InputTest, HeldKeyIsDownAndRepeatsAreNotNewPresses) {
    hl::press_key('A');
    hl::press_key('A');  // the system repeating a held key
    EXPECT_TRUE(kit::key_down('A'));
    EXPECT_EQ(kit::key_hit('A'), 1);
    hl::release_key('A');
    EXPECT_FALSE(kit::key_down('A'));
}

TEST_F(InputTest, KeysOutsideTheRangeAreNeverHitOrDown) {
    for (int key : {0, -1, 256, 1000}) {
        hl::press_key(key);
        EXPECT_EQ(kit::key_hit(key), 0) << key;
        EXPECT_FALSE(kit::key_down(key)) << key;
    }
}

TEST_F(InputTest, TypedCharactersQueueAsCodePoints) {
    hl::type_text("aé€");
    EXPECT_EQ(kit::get_char(), U'a');
    EXPECT_EQ(kit::get_char(), U'é');
    EXPECT_EQ(kit::get_char(), U'€');
    EXPECT_EQ(kit::get_char(), 0u);
}

TEST_F(InputTest, FlushKeysForgetsPressesAndCharactersButNotHeldKeys) {
    hl::press_key(kit::vk::left);
    hl::type_text("x");
    kit::flush_keys();
    EXPECT_EQ(kit::key_hit(kit::vk::left), 0);
    EXPECT_TRUE(kit::key_down(kit::vk::left));  // a held arrow keeps steering after a flush
    EXPECT_EQ(kit::get_char(), 0u);
}

TEST_F(InputTest, MouseClicksCountPerButtonAndFlushForgetsThem) {
    hl::click(10, 20, 1);
    hl::click(11, 21, 1);
    hl::press_button(2);
    EXPECT_EQ(kit::mouse_x(), 11);
    EXPECT_EQ(kit::mouse_y(), 21);
    EXPECT_EQ(kit::mouse_hit(1), 2);
    EXPECT_EQ(kit::mouse_hit(1), 0);
    EXPECT_TRUE(kit::mouse_down(2));
    hl::click(5, 5, 2);
    hl::press_button(2);  // clicked, then held again
    kit::flush_mouse();
    EXPECT_EQ(kit::mouse_hit(2), 0);
    EXPECT_TRUE(kit::mouse_down(2));
    EXPECT_EQ(kit::mouse_hit(4), 0);
}

// A press and its release both arriving before the program looked read as held until the end of
// the frame that saw them, so a once-a-frame reader sees the press, then the release.
TEST_F(InputTest, QuickClickIsHeldUntilAFrameHasSeenIt) {
    hl::click(10, 20, 1);
    kit::flip_frame();  // a frame that did not look: the click waits
    EXPECT_TRUE(kit::mouse_down(1));
    kit::flip_frame();
    EXPECT_FALSE(kit::mouse_down(1));

    // A press seen held is released at once.
    hl::press_button(1);
    EXPECT_TRUE(kit::mouse_down(1));
    hl::release_button(1);
    EXPECT_FALSE(kit::mouse_down(1));

    // A second quick click before the first was seen is a second press.
    kit::flush_mouse();
    hl::click(10, 20, 1);
    hl::click(10, 20, 1);
    EXPECT_EQ(kit::mouse_hit(1), 2);

    // Flushing forgets a quick click not yet seen.
    kit::flush_mouse();
    EXPECT_FALSE(kit::mouse_down(1));
}

TEST_F(InputTest, WheelMoveMouseAndCloseRequest) {
    hl::scroll(3);
    hl::scroll(-1);
    EXPECT_EQ(kit::mouse_z(), 2);
    kit::move_mouse(400, 300);
    EXPECT_EQ(kit::mouse_x(), 400);
    EXPECT_EQ(kit::mouse_y(), 300);
    EXPECT_FALSE(kit::close_requested());
    hl::request_close();
    EXPECT_TRUE(kit::close_requested());
}

#if !defined(_WIN32)
// SIGTERM and SIGINT become a close request when the event pump next runs, two in a row as one;
// a signal the program was started ignoring (SIGINT of a script's background job) stays ignored.
TEST_F(InputTest, QuitSignalsBecomeACloseRequest) {
    const auto before_int = std::signal(SIGINT, SIG_IGN);
    kit::detail::catch_quit_signals();
    std::raise(SIGINT);
    kit::delay_ms(1);
    EXPECT_FALSE(kit::close_requested());

    std::raise(SIGTERM);
    std::raise(SIGTERM);
    kit::delay_ms(1);
    EXPECT_TRUE(kit::close_requested());
    hl::init_headless_platform();
    kit::delay_ms(1);
    EXPECT_FALSE(kit::close_requested()) << "one request per signal, taken in once";

    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, before_int);
}
#endif
