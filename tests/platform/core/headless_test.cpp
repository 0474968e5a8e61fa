// The headless backend as tests and benchmarks use it: virtual clock, frame pacing, recorded
// draw calls and the drawing state a screen starts with.
#include <gtest/gtest.h>

#include "graphics/image.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace hl = kit::headless;

// Each test gets a newly initialised platform and then a screen opened at 75 Hz; the pacing tests
// count on that rate, a period of about 13.33 ms.
class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        hl::init_headless_platform();
        kit::open_graphics(800, 600, 32, 75);
    }
};

TEST_F(Headless, ClockStartsAtZeroAndDelayAdvancesItAtOnce) {
    // Initialised again so that the clock is read straight after the reset, with no screen opened
    // in between.
    hl::init_headless_platform();
    EXPECT_EQ(kit::millisecs(), 0);
    kit::delay_ms(250);
    EXPECT_EQ(kit::millisecs(), 250);
    // A negative delay must not turn the clock back.
    kit::delay_ms(-5);
    EXPECT_EQ(kit::millisecs(), 250);
}

TEST_F(Headless, FlipPacesTo75HzUnlessTheWaitingIsOff) {
    const double start = hl::now_ms();
    // 75 flips of 1000/75 ms add up to one second. The tolerance absorbs the rounding of the
    // fractional periods.
    for (int i = 0; i < 75; ++i) kit::flip_frame();
    EXPECT_NEAR(hl::now_ms() - start, 1000.0, 0.01);

    kit::set_swap_interval(0);
    const double unpaced = hl::now_ms();
    for (int i = 0; i < 10; ++i) kit::flip_frame();
    // Without the wait a flip takes no virtual time at all, hence the exact comparison.
    EXPECT_EQ(hl::now_ms(), unpaced);
}

TEST_F(Headless, WithoutSynchronisationOrARateFlipsStillKeepSixtyFramesASecond) {
    // No display vsync to wait for (a VM, a remote desktop): the flip's own wait keeps the pace.
    for (const int refresh : {65536, 0, 65536 + 75}) {
        kit::open_graphics(800, 600, 32, refresh);
        const double start = hl::now_ms();
        for (int i = 0; i < 60; ++i) kit::flip_frame();
        // 60 flips at 75 Hz last 60 * 1000 / 75 = 800 ms. The two values that carry no rate fall
        // back to 60 Hz, where the same flips last 1000 ms.
        EXPECT_NEAR(hl::now_ms() - start, refresh == 65536 + 75 ? 800.0 : 1000.0, 0.01) << refresh;
    }
}

TEST_F(Headless, AFrameThatRanLongIsNotFollowedByCatchUpFrames) {
    kit::flip_frame();
    // This spans more than seven periods. If missed periods were owed, both flips below would
    // return at once and the clock would stand still.
    kit::delay_ms(100);  // a slow frame
    const double before = hl::now_ms();
    kit::flip_frame();
    kit::flip_frame();
    EXPECT_GE(hl::now_ms() - before, 13.0);  // the second flip waited a whole period again
}

TEST_F(Headless, ScheduledActionsRunWhenTheClockReachesThem) {
    hl::schedule(30, [] { hl::press_key(kit::vk::escape); });
    // One millisecond short of the action's time, so the key must still be up; the next single
    // millisecond brings it down.
    kit::delay_ms(29);
    EXPECT_FALSE(kit::key_down(kit::vk::escape));
    kit::delay_ms(1);
    EXPECT_TRUE(kit::key_down(kit::vk::escape));
    hl::schedule(50, [] { hl::release_key(kit::vk::escape); });
    while (kit::key_down(kit::vk::escape)) kit::flip_frame();  // flips reach it too
    // Flips move the clock by whole periods, so it may stop beyond 50 rather than on it.
    EXPECT_GE(hl::now_ms(), 50.0);
}

TEST_F(Headless, OpeningTheScreenResetsTheDrawingState) {
    EXPECT_EQ(kit::screen_width(), 800);
    EXPECT_EQ(kit::screen_height(), 600);
    // The drawing state is observed through a recorded call, so something has to be drawn before
    // it can be checked.
    kit::draw_rect(1, 2, 3, 4);
    const auto& call = hl::current_frame_calls().back();
    EXPECT_EQ(call.op, hl::DrawOp::rect);
    EXPECT_EQ(call.state.blend, kit::blend_masked);
    // Three channels at their maximum of 255 make 765, which is white.
    EXPECT_EQ(call.state.r + call.state.g + call.state.b, 765);
    EXPECT_EQ(call.state.alpha, 1.0f);
    EXPECT_EQ(call.state.rotation, 0.0f);
    EXPECT_EQ(call.state.scale_x, 1.0f);
    EXPECT_EQ(call.state.viewport_w, 800);
    EXPECT_EQ(call.state.viewport_h, 600);
    // Default image flags are masked and filtered once the screen is open.
    EXPECT_EQ(kit::create_image(2, 2)->flags, kit::image_masked | kit::image_filtered);
}

TEST_F(Headless, DrawCallsCarryTheWholeStateAndMoveToTheLastFrameOnFlip) {
    auto image = kit::create_image(10, 10, 3);
    kit::set_blend(kit::blend_additive);
    // Channels are clamped to 0..255: 300 is recorded as 255 and -4 as 0.
    kit::set_color(300, -4, 128);
    kit::set_alpha(1.5f);
    kit::set_rotation(-90);
    kit::set_scale(2, 0.5f);
    kit::set_viewport(5, 6, 70, 80);
    kit::draw_image(image, 12.5f, 7, 2);
    kit::draw_line(1, 2, 3, 4);
    kit::draw_text("hi", 9, 8);

    // Stops the test if a call is missing, because the list is indexed below.
    ASSERT_EQ(hl::current_frame_calls().size(), 3u);
    const auto& drawn = hl::current_frame_calls()[0];
    EXPECT_EQ(drawn.image, image.get());
    EXPECT_EQ(drawn.frame, 2);
    EXPECT_EQ(drawn.x, 12.5f);
    EXPECT_EQ(drawn.state.blend, kit::blend_additive);
    EXPECT_EQ(drawn.state.r, 255);
    EXPECT_EQ(drawn.state.g, 0);
    EXPECT_EQ(drawn.state.b, 128);
    EXPECT_EQ(drawn.state.alpha, 1.0f);  // clamped
    EXPECT_EQ(drawn.state.rotation, -90.0f);
    EXPECT_EQ(drawn.state.scale_y, 0.5f);
    EXPECT_EQ(drawn.state.viewport_x, 5);
    EXPECT_EQ(drawn.state.viewport_h, 80);
    const auto& line = hl::current_frame_calls()[1];
    EXPECT_EQ(line.op, hl::DrawOp::line);
    // The last two arguments are recorded as given; the difference between the two points would be
    // 2 and 2.
    EXPECT_EQ(line.w, 3.0f);
    EXPECT_EQ(line.h, 4.0f);
    const auto& text = hl::current_frame_calls()[2];
    EXPECT_EQ(text.text, "hi");
    EXPECT_NE(text.font, nullptr);  // the built-in font

    kit::flip_frame();
    EXPECT_TRUE(hl::current_frame_calls().empty());
    // The flip hands the finished frame over and starts an empty one, so a frame can still be
    // inspected after it was shown.
    EXPECT_EQ(hl::last_frame_calls().size(), 3u);
    EXPECT_EQ(hl::frames_flipped(), 1);
}

TEST_F(Headless, EmptyAndMissingImagesAndFramesDrawNothing) {
    auto strip = kit::create_image(4, 4, 2);
    kit::draw_image(kit::load_image("incbin::no such picture"), 0, 0);
    kit::draw_image(nullptr, 0, 0);
    // The strip has frames 0 and 1, so 2 is the first index past the end.
    kit::draw_image(strip, 0, 0, 2);
    kit::draw_image(strip, 0, 0, -1);
    EXPECT_TRUE(hl::current_frame_calls().empty());
    EXPECT_EQ(kit::image_width(kit::load_image("incbin::no such picture")), 0);
}

TEST_F(Headless, ImageHandlesAndEditablePixels) {
    auto image = kit::create_image(9, 5, 1, kit::image_dynamic);
    EXPECT_EQ(kit::image_width(image), 9);
    EXPECT_EQ(kit::image_height(image), 5);
    kit::center_image_handle(image);
    kit::draw_image(image, 0, 0);
    // Half of the odd width 9, kept as a fraction instead of being rounded to a whole pixel.
    EXPECT_EQ(hl::current_frame_calls().back().image->handle_x, 4.5f);

    kit::Pixmap* pixels = kit::lock_image(image);
    ASSERT_NE(pixels, nullptr);
    // The last valid pixel of a 9 by 5 image; the next write is one column too far.
    kit::write_pixel(*pixels, 8, 4, 0x80FF0000u);
    kit::write_pixel(*pixels, 9, 4, 0xFFFFFFFFu);  // outside: ignored
    kit::unlock_image(image);
    // Locked anew after the unlock, which shows that the edit was kept in the image.
    EXPECT_EQ(kit::read_pixel(*kit::lock_image(image), 8, 4), 0x80FF0000u);
    // The image has a single frame, so index 1 has no pixels to give.
    EXPECT_EQ(kit::lock_image(image, 1), nullptr);
}

TEST_F(Headless, ModeExistsAnswersFromTheDisplaysModes) {
    EXPECT_TRUE(kit::mode_exists(800, 600, 32, 0));
    EXPECT_TRUE(kit::mode_exists(1024, 768, 16, 60));
    // The same size and depth were found at 60 Hz just above, so the rate takes part in the match.
    EXPECT_FALSE(kit::mode_exists(1024, 768, 16, 75));
    EXPECT_FALSE(kit::mode_exists(1000, 700, 0, 0));
    // Replaces the list instead of adding to it: 1024 by 768, found earlier, is gone afterwards.
    hl::set_display_modes({{800, 600, 32, 75}});
    EXPECT_TRUE(kit::mode_exists(800, 600, 32, 75));
    EXPECT_FALSE(kit::mode_exists(1024, 768, 0, 0));
}

TEST_F(Headless, GrabbingRecordsTheGrabAndGivesAnOpaqueFrame) {
    auto image = kit::create_image(3, 3, 1, kit::image_filtered);
    kit::grab_image(image, 10, 20);
    EXPECT_EQ(hl::current_frame_calls().back().op, hl::DrawOp::grab);
    // Fully opaque black: the alpha byte is 255 and the colour bytes are zero.
    EXPECT_EQ(kit::read_pixel(*kit::lock_image(image), 1, 1), 0xFF000000u);
}
