// Sprite throughput: 1,000 and 10,000 rotated, alpha-blended 64 x 64 sprites per frame.
//  (a) the CPU cost of submitting a frame to the headless backend (recorded, and not recorded);
//  (b) whole frames through the real OpenGL backend, when a display is there (software OpenGL
//      under Xvfb in our runs), flipping without waiting for the refresh.
// Figures are milliseconds per frame and their share of the 13.3 ms frame budget at 75 Hz.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "kit/headless.h"
#include "kit/kit.h"

namespace {

constexpr double frame_budget_ms = 1000.0 / 75.0;

kit::ImageRef make_sprite() {
    kit::Pixmap map(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const auto a = static_cast<std::uint32_t>(d >= 1.0 ? 0 : (1.0 - d) * 255);
            map.at(x, y) = (a << 24) | 0x00F0880Eu;
        }
    }
    auto image = kit::load_image(map, kit::image_filtered);
    kit::center_image_handle(image);
    return image;
}

void draw_sprites(const kit::ImageRef& sprite, int count, int frame) {
    kit::set_blend(kit::blend_alpha);
    kit::set_alpha(0.8f);
    for (int i = 0; i < count; ++i) {
        kit::set_rotation(static_cast<float>((i * 7 + frame * 3) % 360));
        kit::draw_image(sprite, static_cast<float>((i * 37) % 800), static_cast<float>((i * 91) % 600));
    }
    kit::set_rotation(0);
}

double ms_per_frame(int frames, const std::function<void(int)>& frame_body) {
    frame_body(0);  // warm-up: textures uploaded, buffers grown
    const auto start = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) frame_body(f);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

void report(const char* what, int sprites, double ms) {
    std::printf("%-44s %6d sprites  %8.3f ms/frame  %6.1f%% of the 13.3 ms budget\n", what, sprites, ms,
                100.0 * ms / frame_budget_ms);
}

void headless_submission() {
    for (bool recorded : {true, false}) {
        kit::headless::init_headless_platform();
        kit::open_graphics(800, 600, 32, 65536);
        kit::headless::set_recording(recorded);
        const auto sprite = make_sprite();
        for (int count : {1000, 10000}) {
            const double ms = ms_per_frame(200, [&](int f) {
                kit::clear_screen();
                draw_sprites(sprite, count, f);
                kit::flip_frame();
            });
            report(recorded ? "(a) headless submission, recorded" : "(a) headless submission, not recorded", count, ms);
        }
    }
}

void real_frames() {
    if (!std::getenv("DISPLAY")) {
        std::puts("(b) no display: whole-frame figures skipped (run under xvfb-run for them)");
        return;
    }
    kit::init_platform();
    kit::open_graphics(800, 600, 0, 65536);
    kit::set_swap_interval(0);  // whole frames as fast as they go, not paced to the refresh
    const auto sprite = make_sprite();
    for (int count : {1000, 10000}) {
        double submit_ms = 0;
        const int frames = count > 1000 ? 20 : 60;
        const double whole = ms_per_frame(frames, [&](int f) {
            const auto start = std::chrono::steady_clock::now();
            kit::clear_screen();
            draw_sprites(sprite, count, f);
            submit_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            kit::flip_frame();
        });
        report("(b) OpenGL whole frame", count, whole);
        report("(b) OpenGL submission (CPU, before the flip)", count, submit_ms / (frames + 1));
    }
    kit::shutdown_platform();
}

}  // namespace

int main() {
    headless_submission();
    real_frames();
    return 0;
}
