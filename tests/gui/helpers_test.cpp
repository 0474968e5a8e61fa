// Drawing helpers, colours, the countdown, the mouse snapshot and the string helpers.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

using orbel::MouseState;

using Helpers = GuiTest;

// Each component keeps its low eight bits: 0x1FF becomes 0xFF and -1 becomes 0xFF, while 0x80
// stays. With a full alpha byte in front that makes 0xFFFF80FF. A null colour converts to 0, which
// has zero alpha as well.
TEST_F(Helpers, RgbKeepsLowBitsAndConvertsToArgb) {
    const auto colour = orbel::Rgb::create(0x1FF, 0x80, -1);
    EXPECT_EQ(orbel::Rgb::red(colour), 0xFF);
    EXPECT_EQ(orbel::Rgb::green(colour), 0x80);
    EXPECT_EQ(orbel::Rgb::blue(colour), 0xFF);
    EXPECT_EQ(orbel::Rgb::to_argb(colour), 0xFFFF80FFu);
    EXPECT_EQ(orbel::Rgb::to_argb(nullptr), 0u);
    EXPECT_EQ(orbel::Rgb::red(nullptr) + orbel::Rgb::green(nullptr) + orbel::Rgb::blue(nullptr), 0);
}

TEST_F(Helpers, CountdownExpiresStrictlyAfterItsDurationAndStaysExpired) {
    struct Counting : orbel::Countdown {
        using Countdown::Countdown;
        // Counts the calls of on_expire. The hook runs on each expired() call that returns true,
        // not once per countdown, so the two true answers below give 2 and the false one adds
        // nothing.
        int calls = 0;
        void on_expire() override { ++calls; }
    } countdown(450);
    // At exactly 450 ms the countdown is still running; one more millisecond ends it.
    hl::advance_ms(450);
    EXPECT_FALSE(countdown.expired());
    hl::advance_ms(1);
    EXPECT_TRUE(countdown.expired());
    EXPECT_TRUE(countdown.expired());
    EXPECT_EQ(countdown.calls, 2);
}

// For a rectangle at 10 with size 20, the pointer may be anywhere from 10 to 30, but the press
// only from 10 to 29. The press is looked at only when require_press is set, so the first four
// cases pass 0, 0 without effect.
TEST_F(Helpers, OverIncludesTheFarEdgeButThePressMustLieInside) {
    struct Case {
        int px, py;
        bool require_press;
        int press_x, press_y;
        bool want;
    };
    const Case cases[] = {
        {30, 30, false, 0, 0, true},    // far corner included
        {31, 30, false, 0, 0, false},
        {10, 10, false, 0, 0, true},
        {9, 10, false, 0, 0, false},
        {20, 20, true, 29, 29, true},   // the press rectangle is exactly 20 x 20
        {20, 20, true, 30, 15, false},
        {20, 20, true, -1, -1, false},  // after a release
    };
    for (const Case& c : cases) {
        // The snapshot is written directly and update() is not called, so over() sees exactly
        // these values. The fields are static and outlive the test; the fixture resets them at the
        // next start.
        MouseState::x = c.px;
        MouseState::y = c.py;
        MouseState::press_x = c.press_x;
        MouseState::press_y = c.press_y;
        EXPECT_EQ(MouseState::over(10, 10, 20, 20, c.require_press), c.want)
            << "pointer " << c.px << "," << c.py << " press " << c.press_x << "," << c.press_y;
    }
}

// Each update() here stands for one frame. The hit and release flags and the wheel value last for
// a single update, while left_down follows the button.
TEST_F(Helpers, MouseSnapshotTracksPressReleaseAndOneFrameOfWheel) {
    hl::move_pointer(40, 50);
    hl::press_button(1);
    MouseState::update();
    EXPECT_TRUE(MouseState::left_hit);
    EXPECT_TRUE(MouseState::left_down);
    EXPECT_EQ(MouseState::press_x, 40);
    hl::scroll(1);
    MouseState::update();
    EXPECT_FALSE(MouseState::left_hit);
    // The sign is turned round: scrolling by 1 is reported as -1, and by -1 as 1.
    EXPECT_EQ(MouseState::wheel, -1);
    hl::release_button(1);
    MouseState::update();
    EXPECT_EQ(MouseState::wheel, 0);
    EXPECT_TRUE(MouseState::left_released);
    // A release sets the press position to -1, which lies outside any rectangle on the screen, so
    // over() with require_press fails until the next press.
    EXPECT_EQ(MouseState::press_x, -1);
    MouseState::update();
    EXPECT_FALSE(MouseState::left_released);
    hl::scroll(-1);
    MouseState::update();
    EXPECT_EQ(MouseState::wheel, 1);
}

TEST_F(Helpers, RemoveAndInsertCharacters) {
    // Positions count from zero, so position 2 is the "c". A position at the end removes nothing,
    // and a count that runs past the end is cut to what is left.
    EXPECT_EQ(orbel::remove_chars("abcdef", 2, 1), "abdef");
    EXPECT_EQ(orbel::remove_chars("abc", 3, 1), "abc");
    EXPECT_EQ(orbel::remove_chars("abcdef", 1, 10), "a");
    EXPECT_EQ(orbel::remove_chars("a\u00e9\u20acz", 1, 2), "az");  // characters, not bytes
    struct Case {
        int pos;
        const char* want;
    };
    // Position 3 is the end of "abc"; position 4 lies beyond it and appends too.
    for (const Case& c : {Case{0, "Xabc"}, Case{1, "aXbc"}, Case{3, "abcX"}, Case{4, "abcX"}})
        EXPECT_EQ(orbel::insert_text("abc", "X", c.pos), c.want) << "at " << c.pos;
    EXPECT_EQ(orbel::insert_text("\u00e9\u00e9", "X", 1), "\u00e9X\u00e9");

    // Malformed text (a file name from disk, say) counts characters as the decoder and the input
    // field's length do: here "a", U+2082, a stray continuation byte, "b".
    const std::string malformed = "a\xe2\x82\x82\x82" "b";
    // The characters are "a" at 0, U+2082 with its three bytes at 1, the stray byte at 2 and "b"
    // at 3. The literals are split before "b" because it is a hex digit and would otherwise become
    // part of the escape.
    EXPECT_EQ(orbel::remove_chars(malformed, 2, 1), "a\xe2\x82\x82" "b");
    EXPECT_EQ(orbel::insert_text(malformed, "X", 3), "a\xe2\x82\x82\x82" "Xb");
}

// The bar separates lines, and the width is that of the widest line. An empty line in the middle
// counts towards the height, but one after a final bar does not: "a||b" is three lines high, "ab|"
// only one. Empty text still takes one line.
TEST_F(Helpers, TextBlockSizesUseTheBuiltInFont) {
    kit::set_font(nullptr);
    const int line = kit::text_height();
    EXPECT_EQ(orbel::text_block_width("ab|abcd"), kit::text_width("abcd"));
    EXPECT_EQ(orbel::text_block_height("ab|"), line);
    EXPECT_EQ(orbel::text_block_height("a||b"), 3 * line);
    EXPECT_EQ(orbel::text_block_height(""), line);
    EXPECT_EQ(orbel::text_block_width("||"), 0);
    // Measuring changes the current font as a side effect, so code that measures and then draws
    // must select its own font again.
    kit::set_font(orbel::fonts().text_font);
    orbel::text_block_width("x");
    EXPECT_EQ(kit::current_font(), nullptr);  // the built-in font stays current
}

TEST_F(Helpers, BevelBoxDrawsFillThenBottomRightThenTopLeft) {
    const auto fill = orbel::Rgb::create(1, 2, 3);
    const auto light = orbel::Rgb::create(200, 200, 200);
    const auto dark = orbel::Rgb::create(20, 20, 20);
    // Starts a new record of draw calls, so the counts below cover the bevel alone.
    kit::flip_frame();
    orbel::draw_bevel_box(0, 0, 10, 10, fill, light, dark, 1, kit::blend_alpha);
    const auto& calls = hl::current_frame_calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, hl::DrawOp::rect);
    EXPECT_EQ(calls[0].state.r, 1);
    struct Edge {
        float x1, y1, x2, y2;
        int r;
    };
    // In drawing order: bottom, right, top, left. The coordinates end at 9, the last pixel of a
    // box 10 wide. The light lines come last and therefore own the two shared corners, (9, 0) and
    // (0, 9).
    const Edge edges[] = {{0, 9, 9, 9, 20}, {9, 0, 9, 9, 20}, {0, 0, 9, 0, 200}, {0, 0, 0, 9, 200}};
    for (int i = 0; i < 4; ++i) {
        // The offset skips the fill at index 0.
        const auto& call = calls[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(call.op, hl::DrawOp::line);
        EXPECT_EQ(call.state.blend, kit::blend_alpha);
        // For a line, w and h of the recorded call hold its end point, not a size.
        EXPECT_EQ((std::vector<float>{call.x, call.y, call.w, call.h}),
                  (std::vector<float>{edges[i].x1, edges[i].y1, edges[i].x2, edges[i].y2}));
        EXPECT_EQ(call.state.r, edges[i].r) << "edge " << i;
    }

    kit::flip_frame();
    orbel::draw_bevel_box(0, 0, 10, 10, fill, light, dark, 4, kit::blend_solid);  // sunken frame, no fill
    ASSERT_EQ(hl::current_frame_calls().size(), 4u);
    // The edges keep their order and swap colours: the bottom edge is now light and the left edge
    // dark.
    EXPECT_EQ(hl::current_frame_calls()[0].state.r, 200);
    EXPECT_EQ(hl::current_frame_calls()[3].state.r, 20);

    kit::flip_frame();
    orbel::draw_bevel_box(0, 0, 10, 10, fill, light, dark, 5, kit::blend_additive);
    EXPECT_TRUE(hl::current_frame_calls().empty());
    // Style 5 draws nothing, yet the blend mode is still changed for whatever is drawn next.
    EXPECT_EQ(kit::get_blend(), kit::blend_additive);
}

TEST_F(Helpers, BevelImageBurnsLightTopLeftAndDarkBottomRight) {
    const std::uint32_t light = 0xFFC0C0C0u, dark = 0xFF101010u;
    const auto raised = orbel::make_bevel_image(orbel::skin_picture("Window_Body"), 10, 10, light, dark, 1);
    const auto sunken = orbel::make_bevel_image(orbel::skin_picture("Window_Body"), 10, 10, light, dark, 2);
    ASSERT_TRUE(raised && sunken);
    EXPECT_EQ(kit::image_width(raised), 10);
    const kit::Pixmap& up = *kit::lock_image(raised);
    // The corners where a light and a dark edge meet, (9, 0) and (0, 9), must come out light in
    // the raised style. Only (9, 9) belongs to dark edges alone.
    EXPECT_EQ(kit::read_pixel(up, 9, 0), light);
    EXPECT_EQ(kit::read_pixel(up, 0, 9), light);
    EXPECT_EQ(kit::read_pixel(up, 9, 9), dark);
    EXPECT_EQ(kit::read_pixel(up, 5, 9), dark);
    const kit::Pixmap& down = *kit::lock_image(sunken);
    EXPECT_EQ(kit::read_pixel(down, 0, 0), dark);
    EXPECT_EQ(kit::read_pixel(down, 9, 9), light);
    const auto plain = orbel::make_bevel_image(orbel::skin_picture("Window_Body"), 10, 10, light, dark, 0);
    // Style 0 burns no edge, so the corner does not take the light colour.
    EXPECT_NE(kit::read_pixel(*kit::lock_image(plain), 0, 0), light);
}

TEST_F(Helpers, GrabAreaIsOnePixelLargerAndWipesTheScreen) {
    kit::flip_frame();
    const auto image = orbel::grab_area(5, 6, 30, 20, true);
    EXPECT_EQ(kit::image_width(image), 31);
    EXPECT_EQ(kit::image_height(image), 21);
    const auto& calls = hl::current_frame_calls();
    ASSERT_EQ(calls.size(), 2u);
    // The grab has to come before the clear, or the image would hold the wiped screen.
    EXPECT_EQ(calls[0].op, hl::DrawOp::grab);
    EXPECT_EQ(calls[1].op, hl::DrawOp::clear);
}

TEST_F(Helpers, ClipboardStoresEightBitCharacters) {
    // U+00E9 fits into eight bits and survives the round trip. U+20AC does not: it comes back as
    // U+00AC, so the clipboard helpers lose such characters for good.
    orbel::set_clipboard_text("A\u00e9\u20ac");  // the euro sign keeps its low byte, 0xAC
    EXPECT_EQ(orbel::clipboard_text(), "A\u00e9\u00ac");
}

}  // namespace
}  // namespace orbel_test
