// Labels, pictures, picture strips and the animated pointers.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Fixture with one window at (100, 100). The positions expected below follow from it: a gadget
// created at (x, y) is drawn at (100 + x, 121 + y), so a label at (10, 20) appears at (110, 141).
class Display : public GuiTest {
protected:
    void SetUp() override {
        // This has to run first, since it replaces the whole toolkit; a window created earlier
        // would belong to the state that is thrown away.
        GuiTest::SetUp();
        window = orbel::Window::create("Display", 100, 100, 400, 300, 0, 0, 0, 20);
    }
    // Picks the text calls of the latest frame by how they begin, which leaves out other text
    // drawn in the same frame. The calls are copied, so the result stays usable after further
    // frames.
    static std::vector<hl::DrawCall> texts_of(std::string_view prefix) {
        std::vector<hl::DrawCall> found;
        for (const auto& call : texts())
            if (call.text.starts_with(prefix)) found.push_back(call);
        return found;
    }
    orbel::WindowRef window;
};

TEST_F(Display, LabelLinesSitOnePixelCloserThanTheLineHeight) {
    const int line_height = orbel::fonts().line_height;
    ASSERT_GT(line_height, 0);
    const auto label = orbel::Label::create(window, "L1|L2||L4|", 10, 20, orbel::align::left, orbel::scheme().yellow);
    frame();
    const auto lines = texts_of("L");
    // Only lines with characters are found here: the empty one between L2 and L4 yields no match
    // but still takes its place. With a line height of 20 the three would sit at 141, 160 and 198.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].x, 110.0f);
    EXPECT_EQ(lines[0].y, 141.0f);
    EXPECT_EQ(lines[1].y, 141.0f + float(line_height - 1));
    EXPECT_EQ(lines[2].y, 141.0f + 3.0f * float(line_height - 1));  // the empty line still advances
    EXPECT_EQ(lines[0].state.r, 255);
    EXPECT_EQ(lines[0].state.b, 0);
    EXPECT_EQ(lines[0].state.blend, kit::blend_alpha);
}

TEST_F(Display, LabelAlignments) {
    // The expected widths must be measured in the font the label is drawn with, or the positions
    // below would not match.
    kit::set_font(orbel::fonts().text_font);
    const int wide = kit::text_width("Wide line");
    const int narrow = kit::text_width("Nar");
    struct Case {
        int align;
        float wide_x, narrow_x;
    };
    const Case cases[] = {
        {orbel::align::left, 300, 300},
        {orbel::align::centre, float(300 - wide / 2), float(300 - narrow / 2)},
        {orbel::align::right, float(300 - wide), float(300 - narrow)},
    };
    for (const Case& c : cases) {
        const auto label = orbel::Label::create(window, "Wide line|Nar", 200, 0, c.align, orbel::scheme().white);
        frame();
        ASSERT_EQ(texts_of("Wide").size(), 1u);
        EXPECT_EQ(texts_of("Wide")[0].x, c.wide_x) << "align " << c.align;
        EXPECT_EQ(texts_of("Nar")[0].x, c.narrow_x) << "align " << c.align;
        // The label has to be gone before the next case, which draws the same text and expects
        // exactly one match.
        label->free();
        frame();
    }
    // Alignment 0 is none of the three known values, and such a label draws no text at all.
    orbel::Label::create(window, "Nothing", 200, 0, 0, orbel::scheme().white);
    frame();
    EXPECT_TRUE(texts_of("Nothing").empty());
}

TEST_F(Display, DisabledLabelAtHalfAlphaAndHiddenNotAtAll) {
    const auto label = orbel::Label::create(window, "Faint", 10, 10, 1, orbel::scheme().white);
    label->disabled = 1;
    frame();
    ASSERT_EQ(texts_of("Faint").size(), 1u);
    EXPECT_FLOAT_EQ(texts_of("Faint")[0].state.alpha, 0.5f);
    // The label is still disabled here; hidden wins, and nothing is drawn, not even faintly.
    label->hidden = 1;
    frame();
    EXPECT_TRUE(texts_of("Faint").empty());
}

// The gadget holds an image of its own in the requested size, with the bevel burned into the
// pixels, so drawing takes a single image call.
TEST_F(Display, PictureIsStretchedWithItsBevel) {
    const auto picture = orbel::Picture::create(window, orbel::skin_picture("Messagebox_Ask"), 10, 10, 40, 30, 1,
                                                kit::blend_alpha);
    frame();
    ASSERT_TRUE(picture->picture);
    EXPECT_EQ(kit::image_width(picture->picture), 40);
    EXPECT_EQ(kit::image_height(picture->picture), 30);
    const auto calls = calls_of(picture->picture);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 110.0f);
    EXPECT_EQ(calls[0].y, 131.0f);
    const kit::Pixmap& pixels = *kit::lock_image(picture->picture);
    EXPECT_EQ(kit::read_pixel(pixels, 0, 0), 0xFF4D4D4Du);
    // The last pixel of a 40 x 30 image is (39, 29). With this bevel style the opposite corners
    // have the same colour.
    EXPECT_EQ(kit::read_pixel(pixels, 39, 29), 0xFF4D4D4Du);

    // Holding the old image keeps it alive, so the new one cannot take over its address and
    // compare equal by chance.
    const auto old = picture->picture;
    picture->set_picture(orbel::skin_picture("Messagebox_Alert"));
    EXPECT_NE(picture->picture, old);
    // A new picture is fitted to the gadget's size again, so its own size does not matter.
    EXPECT_EQ(kit::image_width(picture->picture), 40);
}

TEST_F(Display, PictureStripScalesItsFrameAndFreezes) {
    const auto strip = orbel::PictureStrip::create(window, orbel::skin_picture("Tab_middle_un"), 10, 10, 32, 24, 0, 4,
                                                   100, 1, kit::blend_alpha);
    strip->scale = 2;
    frame();
    const auto calls = calls_of(strip->strip);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].state.scale_x, 2.0f);
    const auto& all = hl::current_frame_calls();
    const auto box = std::find_if(all.begin(), all.end(), [](const hl::DrawCall& c) { return c.op == hl::DrawOp::rect; });
    ASSERT_NE(box, all.end());
    // The frame starts one pixel left of and above the strip, which is drawn at (110, 131), and it
    // is scaled together with it.
    EXPECT_EQ(box->x, 109.0f);
    EXPECT_EQ(box->y, 130.0f);
    EXPECT_FLOAT_EQ(box->state.scale_x, 2.0f);
    // Drawing must leave the alpha at full, or later drawing would turn out faint.
    EXPECT_FLOAT_EQ(kit::get_alpha(), 1.0f);

    strip->animation.animating = 0;
    // The index reached so far is noted first, because the frame drawn above may already have
    // moved it. With animating off, five rounds of 150 ms must not change it.
    const int held = strip->animation.frame_index;
    for (int i = 0; i < 5; ++i) {
        hl::advance_ms(150);
        frame();
    }
    EXPECT_EQ(strip->animation.frame_index, held);
    strip->animation.animating = 1;
    strip->animation.anim_mode = orbel::anim::play_once;
    // Eight rounds are more than the four cells need. In play_once mode the strip stops on its
    // last cell, index 3, and does not return to 0.
    for (int i = 0; i < 8; ++i) {
        hl::advance_ms(150);
        frame();
    }
    EXPECT_EQ(strip->animation.frame_index, 3);
}

// A step needs more than 50 ms, so each wait of 51 ms gives exactly one. With nine cells the index
// goes from 8 back to 0, and eleven steps end on cell 2.
TEST_F(Display, PointerStepsItsCellsEvery50Milliseconds) {
    const orbel::MouseCursor& cursor = orbel::pointers().normal;
    EXPECT_EQ(cursor.frame_count, 9);
    EXPECT_EQ(kit::image_width(cursor.image), 28);
    EXPECT_EQ(kit::image_frames(cursor.image), 9);
    hl::move_pointer(300, 200);
    std::vector<int> cells;
    for (int i = 0; i < 11; ++i) {
        hl::advance_ms(51);
        frame();
        const auto calls = calls_of(cursor.image);
        ASSERT_EQ(calls.size(), 2u);  // shadow, then pointer
        // The shadow is the same image in black, three pixels to the right. It must be drawn first
        // so that the pointer lies on top, and the test relies on that order when it reads the
        // cell from calls[1].
        EXPECT_EQ(calls[0].x, 303.0f);
        EXPECT_EQ(calls[0].state.r, 0);
        EXPECT_EQ(calls[1].x, 300.0f);
        EXPECT_FLOAT_EQ(calls[1].state.alpha, 0.9f);
        cells.push_back(calls[1].frame);
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2}));
    // Exactly 50 ms after a step is not yet the next one.
    hl::advance_ms(50);
    frame();
    EXPECT_EQ(calls_of(cursor.image)[1].frame, 2);
}

TEST_F(Display, SecondPointerSetAndSilentStart) {
    // SetUp has already started the toolkit with the first pointer set, so that run is ended
    // before another begins. TearDown stops the second one.
    orbel::gui_stop();
    start(2, 0);
    for (const orbel::MouseCursor* cursor :
         {&orbel::pointers().normal, &orbel::pointers().help, &orbel::pointers().busy}) {
        // The two sets differ in size and length: these pointers are 32 pixels wide with 6 cells,
        // the first set's normal pointer 28 wide with 9.
        EXPECT_EQ(kit::image_width(cursor->image), 32);
        EXPECT_EQ(kit::image_height(cursor->image), 32);
        EXPECT_EQ(cursor->frame_count, 6);
    }
    EXPECT_EQ(orbel::toolkit().gui_sound, 0);
    orbel::toolkit().cursor_kind = 99;  // unknown kinds draw no pointer
    frame();
    EXPECT_FALSE(drawn(orbel::pointers().normal.image));
}

TEST_F(Display, TextFontsLoadAndTheBitmapFontHasGlyphs) {
    // A null font would select the built-in one, and the widths below would then say nothing about
    // the fonts that were loaded.
    ASSERT_TRUE(orbel::fonts().text_font);
    ASSERT_TRUE(orbel::fonts().mono_font);
    kit::set_font(orbel::fonts().mono_font);
    EXPECT_EQ(kit::text_width("MMMM"), 4 * kit::text_width("M"));  // fixed width
    // Needed beside the check above, which a font without glyphs would also pass, since 0 equals 4
    // times 0.
    EXPECT_GT(kit::text_width("M"), 0);
}

}  // namespace
}  // namespace orbel_test
