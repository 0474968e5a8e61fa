// The real backend draws a frame only when it differs from the last one, and shows the window's
// picture again when the window lost it. What the back buffer holds is read by grabbing it; what
// the window shows, from the X server's screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "graphics/image.h"
#include "kit/kit.h"
#include "sdl/sdl_backend.h"

// Last: its macros (None, True, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using kit::detail::FrameCounts;
using kit::detail::screen_frame_counts;

constexpr std::uint32_t rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// A scene of every kind of draw: a clear, a picture, a rectangle, a line and text.
struct Scene {
    std::uint32_t clear = rgb(20, 30, 40);
    std::uint32_t rect_colour = rgb(200, 60, 10);
    float rect_x = 100;
    int viewport_w = 800;
    int blend = kit::blend_solid;

    void draw(const kit::ImageRef& picture) const {
        kit::set_viewport(0, 0, viewport_w, 600);
        kit::set_clear_color(clear >> 16, (clear >> 8) & 0xFF, clear & 0xFF);
        kit::clear_screen();
        kit::set_blend(blend);
        kit::set_color(255, 255, 255);
        kit::draw_image(picture, 500, 100);
        kit::set_color(rect_colour >> 16, (rect_colour >> 8) & 0xFF, rect_colour & 0xFF);
        kit::draw_rect(rect_x, 100, 50, 50);
        kit::draw_line(100, 300, 700, 300);
        kit::draw_text("Quorvane", 100, 400);
    }
};

class FrameRepeat : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        kit::init_platform();
        kit::open_graphics(800, 600, 0, 60);
    }
    static void TearDownTestSuite() { kit::shutdown_platform(); }

    void SetUp() override {
        picture_ = kit::create_image(20, 20, 1, kit::image_dynamic);
        fill_picture(0xFF10E020u);
        kit::set_alpha(1);
        kit::set_rotation(0);
        kit::set_scale(1, 1);
    }

    // Loads the picture with one colour, uploaded at its next draw.
    void fill_picture(std::uint32_t argb) {
        kit::Pixmap* pixels = kit::lock_image(picture_);
        std::fill(pixels->pixels.begin(), pixels->pixels.end(), argb);
        kit::unlock_image(picture_);
    }

    // Draws the scene and flips; returns how many frames that drew and showed.
    FrameCounts flip(const Scene& scene) {
        const FrameCounts before = screen_frame_counts();
        scene.draw(picture_);
        kit::flip_frame();
        const FrameCounts after = screen_frame_counts();
        return {after.drawn - before.drawn, after.shown - before.shown};
    }

    // Flips the scene until a flip neither draws nor shows: the window's first events (shown,
    // exposed, focused) make the first frames show again.
    void settle(const Scene& scene) {
        for (int i = 0; i < 1000; ++i) {
            const FrameCounts counts = flip(scene);
            if (counts.drawn == 0 && counts.shown == 0) return;
        }
        FAIL() << "every frame was drawn or shown";
    }

    // The back buffer's pixel, as RGB; grabbing between frames adds nothing to the next frame.
    static std::uint32_t pixel(int x, int y) {
        static auto probe = kit::create_image(1, 1, 1, 0);
        kit::grab_image(probe, x, y);
        return kit::read_pixel(*kit::lock_image(probe), 0, 0) & 0xFFFFFFu;
    }

    kit::ImageRef picture_;
};

TEST_F(FrameRepeat, ARepeatedFrameIsNeitherDrawnNorShownAndTheBackBufferKeepsIt) {
    const Scene scene;
    settle(scene);
    const FrameCounts repeated = flip(scene);
    EXPECT_EQ(repeated.drawn, 0);
    EXPECT_EQ(repeated.shown, 0);
    EXPECT_EQ(pixel(10, 10), scene.clear);
    EXPECT_EQ(pixel(120, 120), scene.rect_colour);
    EXPECT_EQ(pixel(510, 110), rgb(0x10, 0xE0, 0x20));

    // Grabbing in the middle of a frame sees what that frame drew up to there.
    kit::set_clear_color(1, 2, 3);
    kit::clear_screen();
    EXPECT_EQ(pixel(120, 120), rgb(1, 2, 3));
    kit::flip_frame();
    EXPECT_EQ(flip(scene).drawn, 1);
    EXPECT_EQ(pixel(120, 120), scene.rect_colour);
}

TEST_F(FrameRepeat, AnyChangeDrawsTheFrameAgain) {
    struct Case {
        const char* what;
        std::function<void(Scene&, FrameRepeat&)> change;
        int x, y;              // a pixel that shows the change
        std::uint32_t before, after;
    };
    const Case cases[] = {
        {"colour", [](Scene& s, FrameRepeat&) { s.rect_colour = rgb(0, 0, 250); }, 120, 120, rgb(200, 60, 10), rgb(0, 0, 250)},
        {"position", [](Scene& s, FrameRepeat&) { s.rect_x = 300; }, 120, 120, rgb(200, 60, 10), rgb(20, 30, 40)},
        {"new position", [](Scene& s, FrameRepeat&) { s.rect_x = 300; }, 320, 120, rgb(20, 30, 40), rgb(200, 60, 10)},
        {"clear colour", [](Scene& s, FrameRepeat&) { s.clear = rgb(90, 90, 90); }, 10, 10, rgb(20, 30, 40), rgb(90, 90, 90)},
        {"clip", [](Scene& s, FrameRepeat&) { s.viewport_w = 110; }, 120, 120, rgb(200, 60, 10), rgb(20, 30, 40)},
        {"texture upload", [](Scene&, FrameRepeat& t) { t.fill_picture(0xFF0000FFu); }, 510, 110, rgb(0x10, 0xE0, 0x20), rgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SetUp();
        Scene scene;
        settle(scene);
        EXPECT_EQ(pixel(c.x, c.y), c.before) << c.what;
        c.change(scene, *this);
        const FrameCounts changed = flip(scene);
        EXPECT_EQ(changed.drawn, 1) << c.what;
        EXPECT_EQ(changed.shown, 1) << c.what;
        EXPECT_EQ(pixel(c.x, c.y), c.after) << c.what;
        EXPECT_EQ(pixel(10, 500), scene.clear) << c.what;  // what did not change is still there
    }
}

// Blending over what the last frame left, without a clear, gives more each time: such a frame is
// drawn every time even though its calls repeat.
TEST_F(FrameRepeat, BlendedFramesWithoutAClearAreDrawnEveryTime) {
    kit::set_clear_color(0, 0, 0);
    kit::clear_screen();
    kit::flip_frame();
    const auto veil = [] {
        kit::set_viewport(0, 0, 800, 600);
        kit::set_blend(kit::blend_additive);
        kit::set_color(40, 40, 40);
        kit::draw_rect(200, 200, 10, 10);
        kit::flip_frame();
    };
    for (int times = 1; times <= 3; ++times) {
        veil();
        EXPECT_NEAR(static_cast<int>(pixel(205, 205) & 0xFF), 40 * times, 2) << times;
    }
}

// The pixel in the middle of the window, as the X server's screen shows it.
std::uint32_t window_centre_pixel(Display* display) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x + w / 2, y + h / 2, 1, 1, AllPlanes, ZPixmap);
    const std::uint32_t value = image ? static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu : 0;
    if (image) XDestroyImage(image);
    return value;
}

// Flips frames until the window shows the colour (the X server shows a swap when it gets to it);
// false when it does not within a generous time.
bool flip_until_shown(const std::function<void()>& frame, Display* display, std::uint32_t colour) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        frame();
        if (window_centre_pixel(display) == colour) return true;
    }
    return false;
}

TEST_F(FrameRepeat, TheWindowKeepsShowingARepeatedFrameAndShowsItAgainWhenUncovered) {
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    Display* d = display.get();
    const std::uint32_t colour = rgb(10, 200, 30);
    long drawn = 0;
    const auto frame = [&] {
        const long before = screen_frame_counts().drawn;
        kit::set_clear_color(10, 200, 30);
        kit::clear_screen();
        kit::flip_frame();
        drawn += screen_frame_counts().drawn - before;
    };
    ASSERT_TRUE(flip_until_shown(frame, d, colour));
    drawn = 0;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(window_centre_pixel(d), colour);

    // A window of another program covers the middle of ours, then goes.
    SDL_Window* ours = SDL_GL_GetCurrentWindow();
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(ours, &x, &y);
    SDL_GetWindowSize(ours, &w, &h);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb(255, 0, 0);
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), x + w / 2 - 50, y + h / 2 - 50, 100, 100, 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                       &attributes);
    XMapRaised(d, cover);
    XSync(d, False);
    EXPECT_EQ(window_centre_pixel(d), rgb(255, 0, 0));
    XDestroyWindow(d, cover);
    XSync(d, False);

    EXPECT_TRUE(flip_until_shown(frame, d, colour));
    EXPECT_EQ(drawn, 0);  // shown again from the back buffer, not drawn again
}

}  // namespace
