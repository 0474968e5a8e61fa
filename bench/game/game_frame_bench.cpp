// One frame of play on a heavy field: level 12's rocks split into all sizes, four missile bursts in
// flight, six aliens, forty explosions and every banner fading.
//  (a) the CPU time of update_game on the headless backend (draw calls recorded, and not);
//  (b) whole frames (clear, update_game, flip without waiting for the refresh) through the real
//      OpenGL backend when a display is there (software OpenGL under Xvfb in our runs).
// Also the resident memory after the start-up. Figures are milliseconds per frame and their
// share of the 13.3 ms frame budget at 75 Hz.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/overlays.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "shell/intro.h"
#include "shell/startup.h"

namespace {

using namespace quorvane;
constexpr double frame_budget_ms = 1000.0 / 75.0;

void build_heavy_field() {
    setup_level(12);
    // The rocks of level 12 split into all sizes: 12 big, 24 medium and 48 small.
    for (int i = 0; i < 24; ++i) create_rock(kit::rnd_int(0, 800), kit::rnd_int(0, 600), 2);
    for (int i = 0; i < 48; ++i) create_rock(kit::rnd_int(0, 800), kit::rnd_int(0, 600), 1);
    // Four bursts, each with two rings of thirty missiles out and two to come.
    for (int b = 0; b < 4; ++b) {
        const int x = 150 + 170 * b, y = 150 + 100 * b;
        create_burst(x, y);
        for (int ring = 0; ring < 2; ++ring) {
            for (int a = 1; a <= 360; a += 12) {
                create_shot(x + ring * 20, y + ring * 20, a, 0, 0, 4, 20, kit::blend_alpha);
            }
        }
    }
    for (int i = 0; i < 6; ++i) {
        create_alien();
        world().alien_list.snapshot().back()->x = 100.0f + 110 * i;
    }
    for (int i = 0; i < 40; ++i) create_explosion(kit::rnd_int(0, 800), kit::rnd_int(0, 600), 20, 1.1f);
    for (const auto& banner : banner_rows()) show_banner(banner.name, false);
    trigger_flash("White");
    play().ship_active = 0;  // untouchable: a hit would stop the measurement at the game-over screen
}

// The mean of many single frames, each on a freshly built field (the build is not timed).
double ms_per_frame(int frames, bool whole_frame) {
    double total = 0;
    for (int f = 0; f < frames; ++f) {
        build_heavy_field();
        const auto start = std::chrono::steady_clock::now();
        if (whole_frame) kit::clear_screen();
        update_game();
        if (whole_frame) kit::flip_frame();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!whole_frame) kit::flip_frame();
    }
    return total / frames;
}

void report(const char* what, double ms) {
    std::printf("%-52s %8.3f ms/frame  %6.1f%% of the 13.3 ms budget\n", what, ms, 100.0 * ms / frame_budget_ms);
}

void report_field() {
    build_heavy_field();
    const World& w = world();
    std::printf("heavy field: %zu rocks, %zu shots, %zu aliens, %zu explosions, %zu bursts, 7 banners\n",
                w.rock_list.size(), w.shot_list.size(), w.alien_list.size(), w.explosion_list.size(),
                w.burst_list.size());
}

void headless_frames() {
    kit::headless::init_headless_platform();
    run_startup();
    std::printf("resident memory after the start-up (headless): %.1f MB\n", kit::memory_in_use() / 1e6);
    kit::seed_rnd(12);
    report_field();
    for (bool recorded : {true, false}) {
        kit::headless::set_recording(recorded);
        ms_per_frame(20, false);  // warm-up
        report(recorded ? "(a) update_game, headless, draw calls recorded" : "(a) update_game, headless, not recorded",
               ms_per_frame(500, false));
    }
}

void real_frames() {
    if (!std::getenv("DISPLAY")) {
        std::puts("(b) no display: whole-frame figures skipped (run under xvfb-run for them)");
        return;
    }
    kit::init_platform();
    open_game();
    init_shell();  // the loading bar: about 7 s
    std::printf("resident memory after the start-up (OpenGL, before the intro): %.1f MB\n", kit::memory_in_use() / 1e6);
    kit::set_swap_interval(0);
    kit::seed_rnd(12);
    ms_per_frame(20, true);
    report("(b) whole frame, OpenGL (clear, update_game, flip)", ms_per_frame(200, true));
    kit::shutdown_platform();
}

}  // namespace

int main() {
    headless_frames();
    real_frames();
}
