// The real OpenGL backend draws what the kit promises: each case draws on a known background,
// grabs the back buffer and checks pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image.h"
#include "kit/kit.h"
#include "platform/png_asset.h"

namespace {

// Channels are int rather than bytes so that near can subtract two of them and get a negative
// difference.
struct Rgb {
    int r, g, b;
};

// The top byte, alpha, is dropped: 0x80C83200 becomes (200, 50, 0).
Rgb rgb_of(std::uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 2) {
    // Each channel is compared on its own and the tolerance is inclusive. The default of 2 absorbs
    // rounding, such as 100 * 128 / 255 = 50.2 where a test wants 50.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// The pixmap is gone when this returns, so the picture has to stand on its own by the time it is
// drawn.
kit::ImageRef solid_picture(int w, int h, std::uint32_t argb, bool alpha = true, int flags = 0) {
    kit::Pixmap map(w, h, alpha);
    std::fill(map.pixels.begin(), map.pixels.end(), argb);
    return kit::load_image(map, flags);
}

// All cases share one screen, so state set by one would leak into the next. SetUp therefore resets
// the drawing state and repaints the background before each case; a case then draws and reads
// results back through pixel. The font is not part of that reset.
class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kit::init_platform();
        kit::open_graphics(800, 600, 0, 60);
    }
    static void TearDownTestSuite() { kit::shutdown_platform(); }

    void SetUp() override {
        // The viewport, rotation, scale, alpha and blend are reset before the rectangle is drawn,
        // since a leftover one, such as a 30 x 40 viewport, would leave part of the old picture
        // standing.
        kit::set_viewport(0, 0, 800, 600);
        kit::set_rotation(0);
        kit::set_scale(1, 1);
        kit::set_alpha(1);
        kit::set_blend(kit::blend_solid);
        kit::set_color(100, 100, 100);
        kit::draw_rect(0, 0, 800, 600);
        // White leaves pictures untinted. The blend mode stays solid, which ignores alpha, so a
        // case that needs transparency must choose blend_alpha itself.
        kit::set_color(255, 255, 255);
    }

    // The back buffer as it is now (grabbing reads it without changing it).
    static Rgb pixel(int x, int y) {
        // One 1 x 1 image is made on the first call and reused for every later read, including
        // reads after a case has closed and reopened the screen.
        static auto probe = kit::create_image(1, 1, 1, 0);
        kit::grab_image(probe, x, y);
        return rgb_of(kit::read_pixel(*kit::lock_image(probe), 0, 0));
    }
};

TEST_F(Render, EachBlendModeOverAKnownBackground) {
    struct Case {
        int blend;
        std::uint32_t argb;  // the picture's one colour
        float alpha;
        Rgb want;            // over (100, 100, 100)
    };
    // Expected values follow from the grey 100. Alpha at 0.5 gives 200 * 0.5 + 100 * 0.5 = 150 for
    // red; additive at 0.5 gives 100 + 200 * 0.5 = 200; multiply by 0x80 gives 100 * 128 / 255,
    // about 50. The two masked rows sit on either side of the threshold: 128 / 255 = 0.502 and 127
    // / 255 = 0.498.
    const Case cases[] = {
        {kit::blend_masked, 0x80C83200u, 1.0f, {200, 50, 0}},    // alpha 0.5 passes the test, drawn opaque
        {kit::blend_masked, 0x7FC83200u, 1.0f, {100, 100, 100}}, // just below 0.5 is dropped
        {kit::blend_solid, 0x40C83200u, 0.3f, {200, 50, 0}},     // alpha ignored
        {kit::blend_alpha, 0xFFC83200u, 0.5f, {150, 75, 50}},
        {kit::blend_alpha, 0x80C83200u, 1.0f, {150, 75, 50}},
        {kit::blend_additive, 0xFFC83200u, 0.5f, {200, 125, 100}},
        {kit::blend_additive, 0xFF646464u, 1.0f, {200, 200, 200}},
        {kit::blend_multiply, 0xFF808080u, 1.0f, {50, 50, 50}},
        {kit::blend_multiply, 0xFFFF0000u, 1.0f, {100, 0, 0}},
    };
    int x = 10;
    for (const auto& c : cases) {
        auto picture = solid_picture(8, 8, c.argb);
        kit::set_blend(c.blend);
        kit::set_alpha(c.alpha);
        kit::draw_image(picture, static_cast<float>(x), 10);
        EXPECT_TRUE(near(pixel(x + 4, 14), c.want)) << "blend " << c.blend << " colour " << std::hex << c.argb;
        // Pictures are 8 wide and 20 apart, so each blends with untouched background and not with
        // the one before it.
        x += 20;
    }
}

TEST_F(Render, ColourTintsAPictureFreedBeforeItsBatchIsDrawn) {
    kit::set_blend(kit::blend_solid);
    kit::set_color(255, 128, 0);
    // The temporary holds the test's only reference and is destroyed at the end of this statement,
    // before pixel reads the screen. The draw must still come out, tinted: white times (255, 128,
    // 0).
    kit::draw_image(solid_picture(4, 4, 0xFFFFFFFFu), 300, 300);
    EXPECT_TRUE(near(pixel(301, 301), {255, 128, 0}));
}

TEST_F(Render, RotationAndScaleTurnAboutACentredHandle) {
    auto bar = solid_picture(40, 10, 0xFFFF0000u);
    // The handle moves to the middle of the bar, so the draw position below names its centre and
    // not its top left corner.
    kit::center_image_handle(bar);
    kit::set_rotation(90);
    kit::draw_image(bar, 400, 300);
    // The turned bar covers about x 395 to 404 and y 280 to 319. Unturned it would cover x 380 to
    // 419, so the check at (410, 300) fails if the rotation is ignored.
    EXPECT_TRUE(near(pixel(400, 281), {255, 0, 0}));    // now 10 wide and 40 high about (400, 300)
    EXPECT_TRUE(near(pixel(400, 318), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(410, 300), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(400, 322), {100, 100, 100}));

    // Rotation stays set until changed, so it is cleared to test scale alone. The bar then covers
    // x 160 to 239 and y 185 to 214, and the four probes lie just inside and just outside those
    // edges.
    kit::set_rotation(0);
    kit::set_scale(2, 3);
    kit::draw_image(bar, 200, 200);  // 80 x 30 about (200, 200)
    EXPECT_TRUE(near(pixel(161, 186), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(238, 213), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(158, 200), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(200, 217), {100, 100, 100}));
}

TEST_F(Render, ViewportClipsAllDrawing) {
    // Position and size, not two corners: the visible area is x 10 to 39 and y 20 to 59. The
    // probes below take pixels on its edge and the first ones beyond each side.
    kit::set_viewport(10, 20, 30, 40);
    kit::set_color(0, 255, 0);
    kit::draw_rect(0, 0, 200, 200);
    // The text starts left of the viewport, so unclipped letters could spill outside it. It has
    // the rectangle's colour and so does not disturb the checks inside.
    kit::draw_text("WWWWWWWWWWWWWWWWWW", 0, 21);
    EXPECT_TRUE(near(pixel(10, 20), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(39, 59), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(9, 30), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(40, 30), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(20, 19), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(20, 60), {100, 100, 100}));
}

TEST_F(Render, MaskedFlagMakesBlackTransparentOnlyInPicturesWithoutAlpha) {
    kit::Pixmap map(2, 1, false);
    map.at(0, 0) = 0xFF000000u;
    map.at(1, 0) = 0xFFFF0000u;
    auto masked = kit::load_image(map, kit::image_masked);
    auto plain = kit::load_image(map, 0);
    // Under the solid mode left by SetUp the masked black would be drawn as black, because that
    // mode ignores alpha.
    kit::set_blend(kit::blend_alpha);
    kit::draw_image(masked, 50, 50);
    kit::draw_image(plain, 50, 60);
    EXPECT_TRUE(near(pixel(50, 50), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(51, 50), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(50, 60), {0, 0, 0}));

    map.has_alpha = true;  // a picture with alpha keeps its opaque black
    kit::draw_image(kit::load_image(map, kit::image_masked), 50, 70);
    EXPECT_TRUE(near(pixel(50, 70), {0, 0, 0}));
}

TEST_F(Render, LinesDrawTheirLastPixel) {
    kit::set_color(255, 255, 0);
    kit::draw_line(100, 400, 110, 400);
    kit::draw_line(200, 400, 200, 420);
    kit::draw_line(300, 400, 310, 410);
    // The wide tolerance allows a line pixel to be somewhat off pure yellow, but the background
    // still fails: its red is 155 away from 255.
    for (auto [x, y] : {std::pair{100, 400}, {110, 400}, {200, 400}, {200, 420}, {300, 400}, {305, 405}, {310, 410}}) {
        EXPECT_TRUE(near(pixel(x, y), {255, 255, 0}, 60)) << x << "," << y;
    }
    // The pixels just beyond the ends must stay grey, so an end point that is included does not
    // turn into a line one pixel too long.
    EXPECT_TRUE(near(pixel(111, 400), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(200, 421), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(99, 400), {100, 100, 100}));
}

TEST_F(Render, TextMeasuresAndDrawsInsideItsBox) {
    kit::set_font(nullptr);
    const int w = kit::text_width("Quorvane"), h = kit::text_height("Quorvane");
    // Doubling the string must exactly double the width, so nothing may be added or removed where
    // the two halves meet.
    EXPECT_EQ(kit::text_width("QuorvaneQuorvane"), 2 * w);
    EXPECT_GT(h, 8);
    EXPECT_EQ(kit::text_width(""), 0);
    kit::set_color(255, 255, 255);
    kit::set_blend(kit::blend_alpha);
    kit::draw_text("MMMM", 500, 500);
    int lit = 0;
    for (int y = 500; y < 500 + h; ++y) {
        // Only pixels at full red count. The background has 100, and partly covered edge pixels
        // fall short of 255.
        for (int x = 500; x < 500 + kit::text_width("MMMM"); ++x) lit += pixel(x, y).r == 255;
    }
    EXPECT_GT(lit, 20);
    EXPECT_TRUE(near(pixel(499, 500 + h / 2), {100, 100, 100}));
    EXPECT_TRUE(near(pixel(500 + kit::text_width("MMMM") + 1, 500 + h / 2), {100, 100, 100}));
}

TEST_F(Render, GrabLockWriteAndUnlock) {
    kit::set_color(10, 20, 30);
    kit::draw_rect(600, 100, 5, 5);
    auto grabbed = kit::create_image(5, 5, 1, 0);
    kit::grab_image(grabbed, 600, 100);
    // Tolerance 0, because grabbing has to give back the drawn colour exactly.
    EXPECT_TRUE(near(rgb_of(kit::read_pixel(*kit::lock_image(grabbed), 2, 2)), {10, 20, 30}, 0));

    kit::Pixmap* pixels = kit::lock_image(grabbed);
    kit::write_pixel(*pixels, 0, 0, 0xFF00FF00u);
    // The changed pixel has to reach the screen through the draw below, so the write is finished
    // with an unlock first.
    kit::unlock_image(grabbed);
    // The colour also tints pictures. Left at (10, 20, 30), it would darken the grabbed pixels to
    // almost black.
    kit::set_color(255, 255, 255);
    kit::set_blend(kit::blend_solid);
    kit::draw_image(grabbed, 650, 100);
    EXPECT_TRUE(near(pixel(650, 100), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(652, 102), {10, 20, 30}, 0));
}

// A loaded picture's pixels move into its texture; locking brings them back, and the picture then
// draws exactly as before, also after the screen was closed and opened again.
TEST_F(Render, PixelsLiveInTheTextureAndComeBackWhenLocked) {
    kit::Pixmap map(3, 1);
    map.pixels = {0xFFC83200u, 0x00000000u, 0x80FF8040u};  // opaque, clear, half-transparent
    kit::set_blend(kit::blend_alpha);
    // Callers pass a different x each time, 10 apart, because the half-transparent pixel would
    // come out differently over an earlier copy of itself.
    const auto draw_and_read = [](const kit::ImageRef& image, int x) {
        kit::draw_image(image, static_cast<float>(x), 400);
        return std::vector<Rgb>{pixel(x, 400), pixel(x + 1, 400), pixel(x + 2, 400)};
    };
    const auto same = [](const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Returns the first mismatch with its index, so a failure tells which of the three
            // pixels changed.
            if (!near(a[i], b[i], 0)) return near(a[i], b[i], 0) << " at " << i;
        }
        return ::testing::AssertionSuccess();
    };

    auto picture = kit::load_image(map, 0);
    // The pixels have already left main memory after loading, before any draw.
    EXPECT_TRUE(picture->frames.empty());
    const auto first = draw_and_read(picture, 100);
    EXPECT_TRUE(near(first[0], {200, 50, 0}, 0));
    EXPECT_TRUE(near(first[1], {100, 100, 100}, 0));

    const kit::Pixmap& back = *kit::lock_image(picture);
    EXPECT_EQ(kit::read_pixel(back, 0, 0), 0xFFC83200u);
    EXPECT_EQ(kit::read_pixel(back, 1, 0), 0x00000000u);
    // Only alpha is compared here. Premultiplied storage can cost a step of colour: green 128 *
    // 128 / 255 is 64.25, kept as 64, which converts back to 127.5.
    EXPECT_EQ(kit::read_pixel(back, 2, 0) >> 24, 0x80u);
    kit::unlock_image(picture);
    EXPECT_TRUE(same(draw_and_read(picture, 110), first));
    EXPECT_FALSE(picture->frames.empty());  // locked once, kept from then on

    auto dynamic = kit::load_image(map, kit::image_dynamic);
    draw_and_read(dynamic, 120);
    EXPECT_FALSE(dynamic->frames.empty());

    // Not drawn before the screen closes, so its pixels have to survive the closing without help
    // from an earlier draw or lock.
    auto released = kit::load_image(map, 0);
    kit::close_graphics();
    kit::open_graphics(800, 600, 0, 60);
    // The reopened screen needs the grey background and default state again, or the comparison
    // with the first result would mean nothing. SetUp also selects solid blending, hence the
    // change back to alpha.
    SetUp();
    kit::set_blend(kit::blend_alpha);
    EXPECT_TRUE(same(draw_and_read(released, 130), first));
}

// A picture made from a source costs nothing until it is drawn; unloading frees its pixels and
// texture, and the next draw makes them again and shows the same. Locking gives the source's own
// pixels, not the texture's premultiplied ones, and pictures that can be made again keep no copy
// when the screen closes.
TEST_F(Render, SourcePicturesAreMadeWhenNeededAndAgainAfterUnloading) {
    kit::Pixmap map(2, 1);
    // With alpha 16, blue 65 becomes 65 * 16 / 255 = 4.08, kept as 4, which converts back to about
    // 64. Reading exactly 0x41 later therefore proves the pixels came from the source.
    map.pixels = {0xFFC83200u, 0x10FF8041u};  // the second does not survive premultiplying
    std::atomic<int> made = 0;  // preloading makes them on a worker thread
    // Map and counter are captured by reference and declared before the pictures, so they outlive
    // them. Each call counts itself and hands out a fresh copy.
    const auto source = [&] {
        ++made;
        return std::make_shared<kit::Pixmap>(map);
    };
    const auto draw_and_read = [](const kit::ImageRef& image, int x) {
        kit::draw_image(image, static_cast<float>(x), 450);
        return std::pair{pixel(x, 450), pixel(x + 1, 450)};
    };
    const auto same = [](std::pair<Rgb, Rgb> a, std::pair<Rgb, Rgb> b) {
        return near(a.first, b.first, 0) && near(a.second, b.second, 0);
    };
    kit::set_blend(kit::blend_alpha);

    auto picture = kit::load_image(source, 2, 1, 0);
    EXPECT_EQ(made, 0);
    const auto first = draw_and_read(picture, 200);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(near(first.first, {200, 50, 0}, 0));
    EXPECT_TRUE(picture->frames.empty());  // the texture holds them
    draw_and_read(picture, 210);
    EXPECT_EQ(made, 1);

    kit::unload_image(picture);
    EXPECT_EQ(picture->gpu, nullptr);
    EXPECT_TRUE(same(draw_and_read(picture, 220), first));
    EXPECT_EQ(made, 2);
    kit::unload_image(picture);
    kit::preload_image(picture);  // starts making them at once, without waiting for them
    // Polls for at most about ten seconds, so a preload that does not start fails the check below
    // instead of hanging. The counter rises before the copy is made, so 3 shows only that the
    // worker has begun; the lock must still deliver finished pixels.
    for (int waited = 0; made < 3 && waited < 10000; waited += 10) kit::delay_ms(10);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(kit::read_pixel(*kit::lock_image(picture), 1, 0), 0x10FF8041u);
    EXPECT_EQ(made, 3);  // the worker's pixels were taken, not made once more

    // A source that gives another size than promised draws nothing.
    kit::draw_image(kit::load_image(source, 3, 1, 0), 230, 450);
    EXPECT_TRUE(near(pixel(230, 450), {100, 100, 100}, 0));

    auto embedded = kit::load_image(register_png("test/remade.png", map), 0);
    const auto before = draw_and_read(embedded, 240);
    kit::close_graphics();
    EXPECT_TRUE(embedded->frames.empty());
    kit::open_graphics(800, 600, 0, 60);
    SetUp();
    kit::set_blend(kit::blend_alpha);
    // The same position can be used again because SetUp has repainted the background.
    EXPECT_TRUE(same(draw_and_read(embedded, 240), before));
    EXPECT_EQ(kit::read_pixel(*kit::lock_image(embedded), 1, 0), 0x10FF8041u);
}

TEST_F(Render, AnimStripCellsAreCutLeftToRight) {
    kit::Pixmap strip(12, 4);
    const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int x = 0; x < 12; ++x) {
        // Integer division picks the cell: columns 0 to 3 are red, 4 to 7 green, 8 to 11 blue.
        for (int y = 0; y < 4; ++y) strip.at(x, y) = colours[x / 4];
    }
    const std::string url = register_png("test/strip.png", strip);
    // Cells are 4 x 4, starting at cell 1 and taking 2. Red is skipped, so frame 0 is green and
    // frame 1 is blue.
    auto cells = kit::load_anim_image(url, 4, 4, 1, 2, 0);
    ASSERT_EQ(kit::image_frames(cells), 2);
    kit::draw_image(cells, 700, 300, 0);
    kit::draw_image(cells, 710, 300, 1);
    EXPECT_TRUE(near(pixel(701, 301), {0, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(711, 301), {0, 0, 255}, 0));
}

TEST_F(Render, CorruptPicturesAreEmptyAndDrawNothing) {
    kit::Pixmap tiny(4, 4);
    std::fill(tiny.pixels.begin(), tiny.pixels.end(), 0xFFFFFFFFu);
    const std::string good = register_png("test/good.png", tiny);
    const auto bytes = kit::find_asset("test/good.png");
    // Static, as is the text below, so that the registered bytes stay valid after this test ends.
    // Half a real PNG still begins correctly and breaks off later, unlike the text, which is wrong
    // from its first byte.
    static const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    static const std::string not_a_picture = "GIF89a, or anything else";
    kit::register_asset("test/truncated.png", truncated.data(), truncated.size());
    kit::register_asset("test/text.png", not_a_picture.data(), not_a_picture.size());
    // Three kinds of failure: data cut short, data of another kind, and a name that was not
    // registered. Each must give a picture of width 0 that can be drawn without effect, and a
    // strip of 0 frames.
    for (const char* url : {"incbin::test/truncated.png", "incbin::test/text.png", "incbin::test/missing.png"}) {
        auto image = kit::load_image(url);
        EXPECT_EQ(kit::image_width(image), 0) << url;
        kit::draw_image(image, 20, 500);
        EXPECT_TRUE(near(pixel(20, 500), {100, 100, 100})) << url;
        EXPECT_EQ(kit::image_frames(kit::load_anim_image(url, 2, 2, 0, 2)), 0) << url;
    }
    // The whole file still loads after the failures, so the empty results came from the bad data
    // and not from the PNG itself.
    EXPECT_EQ(kit::image_width(kit::load_image(good)), 4);
}

}  // namespace
