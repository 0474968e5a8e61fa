// The real backend draws a frame only when it differs from the last one, and shows the window's
// picture again when the window lost it. What the back buffer holds is read by grabbing it; what
// the window shows, from the window on the X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/image.h"
#include "kit/kit.h"
#include "sdl/sdl_backend.h"

// Last: their macros (None, True, ...) would clash with names in the headers above.
#include <SDL_syswm.h>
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

// What the window shows, read from the window itself: RGB, rows from the top.
struct WindowShot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Window our_window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) ? info.info.x11.window : 0;
}

// A rectangle of the window, or all of it.
WindowShot window_shot(Display* display, int x = 0, int y = 0, int width = 0, int height = 0) {
    const Window window = our_window();
    if (width == 0) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        width = attributes.width;
        height = attributes.height;
    }
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    WindowShot shot{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            shot.pixels[static_cast<std::size_t>(row) * width + column] = XGetPixel(image, column, row) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return shot;
}

std::uint32_t window_pixel(Display* display, int x, int y) {
    const WindowShot shot = window_shot(display, x, y, 1, 1);
    return shot.pixels.empty() ? 0 : shot.pixels[0];
}

// The pixel in the middle of the window, as the window shows it.
std::uint32_t window_centre_pixel(Display* display) {
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    return window_pixel(display, w / 2, h / 2);
}

// Flips frames until the window shows what is asked for (the X server shows a frame when it gets
// to it); false when it does not within a generous time.
bool flip_until(const std::function<void()>& frame, const std::function<bool()>& shown) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        frame();
        if (shown()) return true;
    }
    return false;
}

bool flip_until_shown(const std::function<void()>& frame, Display* display, std::uint32_t colour) {
    return flip_until(frame, [&] { return window_centre_pixel(display) == colour; });
}

// A window of another program covers a part of ours, then goes: ours has lost that part.
void cover_and_uncover(Display* display, int x, int y, int width, int height) {
    int window_x = 0, window_y = 0;
    SDL_GetWindowPosition(SDL_GL_GetCurrentWindow(), &window_x, &window_y);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb(255, 0, 0);
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), window_x + x, window_y + y, width, height, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    XImage* screen = XGetImage(display, DefaultRootWindow(display), window_x + x + width / 2,
                               window_y + y + height / 2, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(screen);
    EXPECT_EQ(XGetPixel(screen, 0, 0) & 0xFFFFFFu, rgb(255, 0, 0));  // what the screen shows there
    XDestroyImage(screen);
    XDestroyWindow(display, cover);
    XSync(display, False);
}

std::unique_ptr<Display, decltype(&XCloseDisplay)> open_display() { return {XOpenDisplay(nullptr), XCloseDisplay}; }

TEST_F(FrameRepeat, TheWindowKeepsShowingARepeatedFrameAndShowsItAgainWhenUncovered) {
    const auto display = open_display();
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

    int width = 0, height = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &width, &height);
    cover_and_uncover(d, width / 2 - 50, height / 2 - 50, 100, 100);
    EXPECT_TRUE(flip_until_shown(frame, d, colour));
    EXPECT_EQ(drawn, 0);  // shown again from the back buffer, not drawn again
}

// The whole back buffer, as RGB.
std::vector<std::uint32_t> back_buffer() {
    const auto image = kit::create_image(800, 600, 1, 0);
    kit::grab_image(image, 0, 0);
    const kit::Pixmap& pixels = *kit::lock_image(image);
    std::vector<std::uint32_t> rgb(pixels.pixels.size());
    std::transform(pixels.pixels.begin(), pixels.pixels.end(), rgb.begin(), [](std::uint32_t p) { return p & 0xFFFFFFu; });
    return rgb;
}

// Where the window at 800 x 600 differs from the back buffer, outside an area left out; "" when nowhere.
std::string differences(const WindowShot& shot, const std::vector<std::uint32_t>& back, int skip_x0 = 0,
                        int skip_y0 = 0, int skip_x1 = 0, int skip_y1 = 0) {
    if (shot.width != 800 || shot.height != 600) return "the window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height);
    int count = 0;
    std::string first;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (x >= skip_x0 && x < skip_x1 && y >= skip_y0 && y < skip_y1) continue;
            if (shot.at(x, y) != back[static_cast<std::size_t>(y) * 800 + x] && count++ == 0) {
                first = " first at " + std::to_string(x) + ", " + std::to_string(y);
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first;
}

// Without vsync (as under Xvfb) a frame that changed in a small area is shown by copying just that
// area onto the window. Pixels another program painted on the window elsewhere stay (no event
// tells the program about them), which shows that nothing else was copied; uncovering the window
// shows all of it again.
TEST_F(FrameRepeat, AFrameThatChangedInASmallAreaIsShownOnlyThere) {
    const auto display = open_display();
    ASSERT_TRUE(display);
    Display* d = display.get();
    Scene scene;
    const auto frame = [&] { flip(scene); };
    ASSERT_TRUE(flip_until(frame, [&] { return window_pixel(d, 120, 120) == scene.rect_colour; }));
    settle(scene);

    const Window window = our_window();
    GC gc = XCreateGC(d, window, 0, nullptr);
    XSetForeground(d, gc, rgb(250, 0, 250));
    XFillRectangle(d, window, gc, 20, 450, 50, 50);
    XFreeGC(d, gc);
    XSync(d, False);
    ASSERT_EQ(window_pixel(d, 40, 470), rgb(250, 0, 250));

    scene.rect_x = 300;
    ASSERT_TRUE(flip_until(frame, [&] { return window_pixel(d, 320, 120) == scene.rect_colour; }));
    for (int i = 0; i < 3; ++i) frame();
    const WindowShot shot = window_shot(d);
    EXPECT_EQ(shot.at(40, 470), rgb(250, 0, 250));
    EXPECT_EQ(differences(shot, back_buffer(), 20, 450, 70, 500), "");

    cover_and_uncover(d, 0, 400, 200, 200);
    EXPECT_TRUE(flip_until(frame, [&] { return window_pixel(d, 40, 470) == scene.clear; }));
    EXPECT_EQ(differences(window_shot(d), back_buffer()), "");
}

// Where the window differs from the back buffer shown scaled to fit, in the middle between black
// bars (as at full screen); "" when nowhere. Filtering blends each window pixel from the back-buffer
// pixels around where it lands, so the picture is compared wherever those are all alike.
std::string scaled_differences(const WindowShot& shot, const std::vector<std::uint32_t>& back) {
    const double scale = std::min(shot.width / 800.0, shot.height / 600.0);
    const int w = static_cast<int>(800 * scale), h = static_cast<int>(600 * scale);
    const int left = (shot.width - w) / 2, top = (shot.height - h) / 2;
    int count = 0;
    std::string first;
    const auto differ = [&](int x, int y, const char* where) {
        if (count++ == 0) first = std::string(" first ") + where + " at " + std::to_string(x) + ", " + std::to_string(y);
    };
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool bar = x < left || x >= left + w || y < top || y >= top + h;
            if (bar && shot.at(x, y) != 0) differ(x, y, "in a bar");
        }
    }
    const auto back_at = [&](int x, int y) { return back[static_cast<std::size_t>(y) * 800 + x]; };
    for (int y = 1; y < 599; ++y) {
        for (int x = 1; x < 799; ++x) {
            bool alike = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) alike = alike && back_at(x + dx, y + dy) == back_at(x, y);
            const int window_x = left + static_cast<int>((x + 0.5) * w / 800.0);
            const int window_y = top + static_cast<int>((y + 0.5) * h / 600.0);
            if (alike && shot.at(window_x, window_y) != back_at(x, y)) differ(x, y, "in the picture, of the back buffer's pixel");
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first;
}

// Switched between a window and full screen while it runs, the window shows the whole picture at
// its new size with the first frame after each switch, and keeps it right through later frames
// that change only a small area. Frames are shown in part where the platform can (as under Xvfb);
// under SDL_VIDEO_X11_FORCE_EGL=1 every frame is swapped whole, as with vsync.
TEST_F(FrameRepeat, SwitchingFullScreenAndBackShowsTheWholePictureAtTheNewSize) {
    const auto display = open_display();
    ASSERT_TRUE(display);
    Display* d = display.get();
    const int screen_width = DisplayWidth(d, DefaultScreen(d)), screen_height = DisplayHeight(d, DefaultScreen(d));
    ASSERT_GT(screen_height, 600);
    Scene scene;
    ASSERT_TRUE(flip_until([&] { flip(scene); }, [&] { return window_pixel(d, 120, 120) == scene.rect_colour; }));
    settle(scene);

    // What the window shows against what was drawn, waiting for the X server to show it.
    const auto shows_the_picture = [&](bool full, std::string& wrong) {
        return flip_until([] {}, [&] {
            const WindowShot shot = window_shot(d);
            const int width = full ? screen_width : 800, height = full ? screen_height : 600;
            if (shot.width != width || shot.height != height) {
                wrong = "the window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height);
            } else {
                wrong = full ? scaled_differences(shot, back_buffer()) : differences(shot, back_buffer());
            }
            return wrong.empty();
        });
    };
    for (int round = 1; round <= 3; ++round) {
        for (const bool full : {true, false}) {
            const std::string what = std::string(full ? "full screen" : "window") + ", round " + std::to_string(round);
            kit::set_full_screen(full);
            ASSERT_EQ(kit::full_screen(), full) << what;
            scene.rect_x = full ? 150.0f + 40 * round : 420.0f - 40 * round;
            flip(scene);  // one frame, then none until the window shows it
            std::string wrong;
            EXPECT_TRUE(shows_the_picture(full, wrong)) << what << ": " << wrong;
            // A frame that changed in a small area, then repeats.
            scene.rect_x += 13;
            flip(scene);
            for (int i = 0; i < 3; ++i) flip(scene);
            EXPECT_TRUE(shows_the_picture(full, wrong)) << what << ", moved: " << wrong;
        }
    }
}

// Scaled to a full screen, a small area of the back buffer lands on a larger one of the window,
// and filtering blends each window pixel from its neighbours: showing only the changed area must
// give the very pixels that showing the whole picture gives.
TEST_F(FrameRepeat, AScaledFrameShownInPartMatchesTheWholePicture) {
    const auto display = open_display();
    ASSERT_TRUE(display);
    Display* d = display.get();
    kit::open_graphics(800, 600, 32, 60);
    Scene scene;
    const auto frame = [&] { flip(scene); };
    // Where a back-buffer pixel lands on the window: the picture as large as the screen lets it be,
    // in the middle (bars at the sides of a wide screen, above and below on a 5:4 one).
    int width = 0, height = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &width, &height);
    ASSERT_GT(height, 600);
    const double scale = std::min(width / 800.0, height / 600.0);
    const int left = (width - static_cast<int>(800 * scale)) / 2, top = (height - static_cast<int>(600 * scale)) / 2;
    const auto shows_rect_at = [&](float x, float y) {
        return window_pixel(d, left + static_cast<int>(x * scale), top + static_cast<int>(y * scale)) == scene.rect_colour;
    };
    ASSERT_TRUE(flip_until(frame, [&] { return shows_rect_at(scene.rect_x + 25, 125); }));
    for (const float x : {137.3f, 301.0f, 450.6f}) {
        scene.rect_x = x;
        ASSERT_TRUE(flip_until(frame, [&] { return shows_rect_at(x + 25, 125); })) << x;
    }
    // A frame drawn anew, not only where it changed, shows all of the picture.
    scene.clear = rgb(60, 70, 80);
    ASSERT_TRUE(flip_until(frame, [&] { return window_pixel(d, left + 10, top + 10) == scene.clear; }));
    for (int i = 0; i < 3; ++i) frame();
    const WindowShot in_parts = window_shot(d);

    cover_and_uncover(d, 0, 0, in_parts.width, in_parts.height);
    EXPECT_TRUE(flip_until(frame, [&] { return window_centre_pixel(d) != rgb(255, 0, 0); }));
    for (int i = 0; i < 3; ++i) frame();
    const WindowShot whole = window_shot(d);
    ASSERT_EQ(whole.pixels.size(), in_parts.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i) differing += whole.pixels[i] != in_parts.pixels[i];
    EXPECT_EQ(differing, 0);
    kit::open_graphics(800, 600, 0, 60);
}

}  // namespace
