/*
 * Puts the game's process-wide state into a known shape and drives it for the tests. A full start
 * wipes a private temporary folder, sets up the platform, resets the state and only then runs the
 * start-up; between tests, empty_field() clears the play field of that same running game instead.
 * The input helpers feed the headless mouse and run main loop frames so that the game reacts,
 * while the query helpers read the draw calls of the last frame and the sound log. Because the
 * state outlives a test, changes that no reset covers are still there for the next one.
 */
#include "game_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "frontend/score_table.h"
#include "orbel/toolkit.h"
#include "game/play_input.h"
#include "replay/recorder.h"
#include "shell/names.h"
#include "shell/process_exit.h"
#include "shell/settings.h"

namespace quorvane::testing {

namespace hl = kit::headless;

void reset_game_state() {
    orbel::gui_stop();
    clear_score_table();
    play() = PlayState{};
    world() = World{};
    shell() = ShellState{};
    sound_bank() = SoundBank{};
    hud() = Hud{};
    pictures() = GamePictures{};
    settings() = Settings{};
    play_input() = PlayInput{};
    reset_recorder();
    set_process_exit([](int code) { throw ProcessEnded{code}; });
}

void start_game_from_scratch() {
    // The score file goes to a folder of its own, and no score server answers.
    static const auto folder = std::filesystem::temp_directory_path() / ("quorvane_game_test_" + std::to_string(getpid()));
    std::filesystem::current_path(std::filesystem::temp_directory_path());  // Windows removes no working directory
    // Takes out what an earlier start left, such as settings and scores; on the first call there
    // is no folder yet, which remove_all() accepts.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);
    restart_game();
}

void restart_game() {
    hl::init_headless_platform();
    reset_game_state();
    run_startup();
}

// GoogleTest calls this once before the first test of each suite, fixtures derived from GameTest
// included.
void GameTest::SetUpTestSuite() { start_game_from_scratch(); }

void GameTest::SetUp() { empty_field(); }

void GameTest::TearDown() {
    for (int key : {kit::vk::up, kit::vk::down, kit::vk::left, kit::vk::right, kit::vk::space}) hl::release_key(key);
    hl::release_button(1);
    hl::connect_pad(false);
}

void GameTest::empty_field(int seed) {
    // Seeded first, so that random numbers drawn by the steps below repeat from run to run.
    kit::seed_rnd(seed);
    reset_play_state();
    World& w = world();
    // Overlays are made transparent and not removed, because banner() and flash() look them up in
    // these lists.
    for (auto* list : {&w.flash_list, &w.banner_list}) {
        list->for_each([](Overlay& o) { o.alpha = 0; });
    }
    w.ship_list.clear();
    w.shot_list.clear();
    w.rock_list.clear();
    w.alien_list.clear();
    w.bonus_list.clear();
    w.burst_list.clear();
    w.explosion_list.clear();
    new_ship();
    center_ship();
    play().ship_active = 1;
    ship().alpha = 1;
    play().score_tick_timer = Timer(6);
    shell().game_state = screen::playing;
    shell().resume_allowed = 0;
    stop_all_sounds();
    kit::flush_keys();
    kit::flush_mouse();
    // After a stall (the start-up's pauses) the first flip only restarts the 75 Hz cadence.
    kit::flip_frame();
    hl::clear_sound_events();
}

void GameTest::click(const orbel::Gadget& gadget) {
    frames(1);
    hl::move_pointer(gadget.screen_x + gadget.width / 2, gadget.screen_y + 5);
    frames(1);
    hl::press_button(1);
    frames(1);
    hl::release_button(1);
    frames(1);
}

void GameTest::quick_click(const orbel::Gadget& gadget) {
    // No frame runs before the position is read, so the gadget must already have been placed by an
    // earlier one.
    hl::move_pointer(gadget.screen_x + gadget.width / 2, gadget.screen_y + 5);
    frames(1);
    hl::click(gadget.screen_x + gadget.width / 2, gadget.screen_y + 5, 1);
    frames(2);
}

void GameTest::frames(int n) {
    for (int i = 0; i < n; ++i) main_loop_frame();
}

Rock& GameTest::parked_rock(int x, int y, int size) {
    create_rock(x, y, size);
    // Relies on create_rock() adding at the end of the list.
    Rock& rock = *world().rock_list.snapshot().back();
    rock.vx = rock.vy = 0;
    return rock;
}

Shot& GameTest::parked_shot(int x, int y, int side, int kind) {
    create_shot(x, y, 0, 0, 0, kind, side, side == shot_side::player ? kit::blend_additive : kit::blend_alpha);
    Shot& shot = *world().shot_list.snapshot().back();
    shot.vx = shot.vy = 0;
    return shot;
}

std::vector<hl::DrawCall> GameTest::draws_of(const kit::ImageRef& image) {
    std::vector<hl::DrawCall> found;
    for (const auto& call : hl::last_frame_calls()) {
        if (call.op == hl::DrawOp::image && call.image == image.get()) found.push_back(call);
    }
    return found;
}

std::vector<hl::DrawCall> GameTest::texts() {
    std::vector<hl::DrawCall> found;
    for (const auto& call : hl::last_frame_calls()) {
        if (call.op == hl::DrawOp::text) found.push_back(call);
    }
    return found;
}

int GameTest::starts_of(std::string_view sound_name) {
    const kit::Sound* sound = nullptr;
    for (const auto& entry : sound_bank().entries) {
        // No match leaves the pointer null, so an expected count of 0 tells something only for a
        // name that is in the bank.
        if (same_name(entry.name, sound_name)) sound = entry.sound.get();
    }
    int n = 0;
    for (const auto& e : hl::sound_events()) {
        if ((e.op == hl::SoundOp::cue || e.op == hl::SoundOp::play) && e.sound == sound) ++n;
    }
    return n;
}

const Overlay& GameTest::banner(std::string_view name) {
    for (const auto& o : world().banner_list.snapshot()) {
        if (same_name(o->name, name)) return *o;
    }
    throw std::runtime_error("no banner");
}

const Overlay& GameTest::flash() { return *world().flash_list.snapshot().at(0); }

}  // namespace quorvane::testing
