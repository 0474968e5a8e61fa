// Memory and frame cost of the game, on the headless backend and through the real OpenGL backend
// (when a display is there: software OpenGL under Xvfb in our runs), each in a process of its own
// so that neither run's memory shows in the other's figures.
//
// Resident memory after the start-up, after some seconds in the menu, and after a minute (or the
// seconds given as the first argument) of heavy play: level 12's rocks split into all sizes, four
// missile bursts in flight, six aliens, forty explosions and every banner fading, the field built
// afresh for every frame.
//
// Frame cost: the CPU time of update_game on the headless backend (draw calls recorded, and not),
// and whole frames (clear, update_game, flip without waiting for the refresh) through OpenGL, in
// milliseconds and as a share of the 13.3 ms frame budget at 75 Hz. Times are wall-clock and move
// with the machine's load; the memory figures are steady from run to run.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/aliens.h"
#include "game/backgrounds.h"
#include "game/overlays.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "own_process.h"
#include "kit/kit.h"
#include "shell/intro.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace {

using namespace quorvane;
constexpr double frame_budget_ms = 1000.0 / 75.0;
constexpr int menu_seconds = 5;

// The goals the figures are held to; 0 where a figure is only reported.
struct Goals {
    double startup_mb, menu_mb, play_mb;
};
constexpr Goals headless_goals{40, 40, 40};
constexpr Goals real_goals{150, 160, 160};
constexpr double update_game_goal_ms = 0.3;

// The same field every time: the level set-up then picks the same backgrounds, which stay ready,
// as they do in a game between two level starts. The aliens left from the last frame go first, as
// their explosions draw random numbers.
void build_heavy_field() {
    clear_aliens();
    kit::seed_rnd(12);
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

// The mean of single frames, each on a freshly built field (the build is not timed).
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

void report_time(const char* what, double ms, double goal_ms = 0) {
    std::printf("%-50s %8.3f ms/frame  %6.1f%% of the 13.3 ms budget", what, ms, 100.0 * ms / frame_budget_ms);
    if (goal_ms > 0) std::printf("  goal under %.1f ms: %s", goal_ms, ms < goal_ms ? "met" : "NOT met");
    std::printf("\n");
}

// CPU time of this thread, in milliseconds: on a busy machine it still shows the work itself.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A level start makes its new background layers ready: each is decoded and resized to its drawn
// size (headless: only that, as the backend needs no pixels) and, with OpenGL, uploaded by the
// first draw. With OpenGL the decoding and resizing run on a worker thread from the level set-up
// on, so the main thread waits for them only when they take longer than the rest of the frame;
// the second figure is what the first draw costs the main thread when the worker had a frame's
// time. Means over every background, three rounds, wall-clock and this thread's CPU time.
void report_background_ready(const char* backend, bool opengl) {
    const int side = static_cast<int>(kit::screen_height() * 1.7);
    double wall = 0, cpu = 0, upload_wall = 0, upload_cpu = 0;
    int count = 0;
    const auto timed = [](const std::function<void()>& work, double& wall_ms, double& cpu_ms) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        work();
        cpu_ms += thread_cpu_ms() - cpu_start;
        wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // Reading a pixel back waits until everything drawn so far is rasterised, so that work does
    // not land in the timed part.
    const auto finish_drawing = [probe = kit::create_image(1, 1, 1, 0)] { kit::grab_image(probe, 0, 0); };
    for (int round = 0; round < 3; ++round) {
        world().background_list.for_each([&](Background& b) {
            kit::unload_image(b.image);
            if (opengl) finish_drawing();
            if (!opengl) {
                const auto row = std::ranges::find(background_rows(), b.name, &BackgroundRow::name);
                timed([&] { kit::resize_pixmap(*kit::load_pixmap(row->url), side, side); }, wall, cpu);
            } else {
                timed([&] {
                    kit::preload_image(b.image);
                    kit::draw_image(b.image, 400, 300);
                }, wall, cpu);
                kit::unload_image(b.image);
                finish_drawing();
                kit::preload_image(b.image);
                kit::delay_ms(100);
                timed([&] { kit::draw_image(b.image, 400, 300); }, upload_wall, upload_cpu);
            }
            ++count;
        });
    }
    kit::clear_screen();
    ready_level_backgrounds();
    std::printf("(c) one background made ready, %s: %.1f ms (CPU %.1f ms)", backend, wall / count, cpu / count);
    if (opengl) std::printf("; main thread after a frame's wait: %.1f ms (CPU %.1f ms)", upload_wall / count, upload_cpu / count);
    std::printf("\n");
}

void report_memory(const char* backend, const char* when, double goal_mb) {
    const double mb = static_cast<double>(kit::memory_in_use()) / 1e6;
    char what[96];
    std::snprintf(what, sizeof what, "resident memory, %s, %s", backend, when);
    std::printf("%-50s %8.1f MB  goal under %.0f MB: %s\n", what, mb, goal_mb, mb < goal_mb ? "met" : "NOT met");
    std::fflush(stdout);
}

void report_field() {
    build_heavy_field();
    const World& w = world();
    std::printf("heavy field: %zu rocks, %zu shots, %zu aliens, %zu explosions, %zu bursts, 7 banners\n",
                w.rock_list.size(), w.shot_list.size(), w.alien_list.size(), w.explosion_list.size(),
                w.burst_list.size());
}

// The menu as the main loop runs it, paced by the frame ticker.
void stay_in_menu() {
    for (int f = 0; f < menu_seconds * 75; ++f) main_loop_frame();
}

// Start-up, menu and heavy play, with the resident memory after each.
void measure_memory(const char* backend, const Goals& goals, int play_seconds, bool whole_frame) {
    report_memory(backend, "after the start-up", goals.startup_mb);
    stay_in_menu();
    report_memory(backend, "in the menu", goals.menu_mb);
    const double ms = ms_per_frame(play_seconds * 75, whole_frame);
    char when[64];
    std::snprintf(when, sizeof when, "after %d s of heavy play", play_seconds);
    report_memory(backend, when, goals.play_mb);
    std::printf("  (those frames took %.3f ms each on average)\n", ms);
}

void headless_run(int play_seconds) {
    kit::headless::init_headless_platform();
    kit::headless::set_recording(false);  // a benchmark keeps no log of what it drew or played
    run_startup();
    measure_memory("headless", headless_goals, play_seconds, false);
    report_field();
    for (bool recorded : {true, false}) {
        kit::headless::set_recording(recorded);
        ms_per_frame(20, false);  // warm-up
        report_time(recorded ? "(a) update_game, headless, draw calls recorded" : "(a) update_game, headless, not recorded",
                    ms_per_frame(500, false), update_game_goal_ms);
    }
    report_background_ready("headless, decode and resize", false);
}

void real_run(int play_seconds) {
    if (!std::getenv("DISPLAY")) {
        std::puts("(b) no display: OpenGL figures skipped (run under xvfb-run for them)");
        return;
    }
    kit::init_platform();
    run_startup();  // the loading bar and the intro: about 12 s
    kit::set_swap_interval(0);
    measure_memory("OpenGL", real_goals, play_seconds, true);
    ms_per_frame(20, true);
    report_time("(b) whole frame, OpenGL (clear, update_game, flip)", ms_per_frame(200, true));
    report_background_ready("OpenGL, decode, resize and upload", true);
    kit::shutdown_platform();
}

}  // namespace

// game_frame_bench [seconds of heavy play] [headless | opengl]: both backends unless one is named
// (one backend alone runs in this process, for a profiler to follow).
int main(int argc, char** argv) {
    const int play_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const std::string only = argc > 2 ? argv[2] : "";
    if (only == "headless") {
        headless_run(play_seconds);
    } else if (only == "opengl") {
        real_run(play_seconds);
    } else {
        quorvane::bench::in_own_process([&] { headless_run(play_seconds); });
        quorvane::bench::in_own_process([&] { real_run(play_seconds); });
    }
}
