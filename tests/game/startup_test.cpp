// The start-up: assets, the loading bar, the intro, and the state the main loop starts from.
#include <string>

#include "frontend/main_menu.h"
#include "game_fixture.h"
#include "kit/stream.h"
#include "replay/recorder.h"
#include "shell/fader.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;

struct LoadingFrame {
    std::string text;
    float filled_width;
    double at_ms;
};

// The bar counts 36 steps, but step 11 is never shown, so 35 frames are recorded. From index 10
// on, an entry is step index + 2: index 16 is step 18, and 18 / 36 is 50%. Percentages are cut,
// not rounded: 1 / 36 is 2.8% and shows as 2%.
TEST(Startup, LoadingBarCountsThirtyFiveStepsAndSkipsEleven) {
    std::vector<LoadingFrame> loading;
    hl::init_headless_platform();
    hl::on_flip([&](int) {
        for (const auto& call : hl::last_frame_calls()) {
            // Frames without a "Loading" text go through the same hook and are passed over. The
            // filled bar is told from other rectangles by its red value of 200.
            if (call.op != hl::DrawOp::text || call.text.rfind("Loading ", 0) != 0) continue;
            float filled = 0;
            for (const auto& c : hl::last_frame_calls()) {
                if (c.op == hl::DrawOp::rect && c.state.r == 200) filled = c.w;
            }
            loading.push_back({call.text, filled, hl::now_ms()});
        }
    });
    reset_game_state();
    run_startup();
    hl::on_flip(nullptr);

    ASSERT_EQ(loading.size(), 35u);
    EXPECT_EQ(loading[0].text, "Loading 2%");
    EXPECT_EQ(loading[0].filled_width, 20);  // 800 / 36 - 2
    EXPECT_EQ(loading[9].text, "Loading 27%");
    EXPECT_EQ(loading[10].text, "Loading 33%");  // step 12 follows step 10
    EXPECT_EQ(loading[16].text, "Loading 50%");
    EXPECT_EQ(loading[34].text, "Loading 100%");
    EXPECT_EQ(loading[34].filled_width, 798);
    for (std::size_t i = 1; i < loading.size(); ++i) EXPECT_GE(loading[i].at_ms - loading[i - 1].at_ms, 200);

    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(play().max_lives, 5);
    EXPECT_EQ(sound_bank().entries.size(), 19u);
    EXPECT_EQ(world().background_list.size(), 8u);
    EXPECT_EQ(world().banner_list.size(), 7u);
    EXPECT_EQ(world().flash_list.size(), 1u);
    EXPECT_EQ(world().ship_list.size(), 1u);
}

// Start-up takes the same time on the test clock each run: the seed must come from elsewhere.
TEST(Startup, TwoStartsPlayDifferentGames) {
    start_game_from_scratch();
    // The first number drawn after a start stands in for its seed. Out of a billion values, two
    // different seeds are very unlikely to give the same one.
    const int first = kit::rnd_int(0, 1'000'000'000);
    start_game_from_scratch();
    EXPECT_NE(kit::rnd_int(0, 1'000'000'000), first);
}

TEST(Startup, AssetsAreRegisteredUnderTheirExactNames) {
    start_game_from_scratch();
    EXPECT_NE(kit::open_stream("Incbin::Gfx/FlashScreen.jpg"), nullptr);
    EXPECT_EQ(kit::open_stream("incbin::gfx/flashscreen.jpg"), nullptr);
    EXPECT_EQ(kit::image_width(pictures().rock), 128);
    EXPECT_EQ(kit::image_frames(pictures().rock), 28);
    EXPECT_EQ(kit::image_width(pictures().burst), 800);
    EXPECT_EQ(kit::image_width(world().background_list.snapshot()[0]->image), 1020);
    EXPECT_EQ(kit::image_width(world().banner_list.snapshot()[0]->image), 708);
}

// Everything a game leaves on the field after a scripted minute of play from the menu.
std::vector<double> play_a_scripted_minute() {
    start_game_from_scratch();
    // The fixed seed source has to be in place before start_new_game, so that the game is seeded
    // from it. It is taken out again at the end, so that it does not reach later games.
    set_game_seed_source([] { return 2024; });
    start_new_game();  // what the menu's "New Game" does
    // 4500 frames at 75 a second make the minute. Fire is held for 40 frames out of 150. Left and
    // up take turns, held for 50 frames at a time: left from frame 10, up from 310, left from 610.
    for (int frame = 0; frame < 4500; ++frame) {
        if (frame % 150 == 0) hl::press_key(kit::vk::space);
        if (frame % 150 == 40) hl::release_key(kit::vk::space);
        if (frame % 300 == 10) hl::press_key(frame % 600 == 10 ? kit::vk::left : kit::vk::up);
        if (frame % 300 == 60) {
            hl::release_key(kit::vk::left);
            hl::release_key(kit::vk::up);
        }
        main_loop_frame();
    }
    // The score goes first, where the replay test looks for it. The numbers of rocks and shots set
    // the vector's length, so a game that differs in these fails the comparison too.
    std::vector<double> field = {double(play().score), double(play().level), double(play().lives), play().ship->x, play().ship->y, play().ship->heading};
    for (const auto& rock : world().rock_list.snapshot()) field.insert(field.end(), {rock->x, rock->y, rock->heading});
    for (const auto& shot : world().shot_list.snapshot()) field.insert(field.end(), {shot->x, shot->y});
    field.push_back(double(world().alien_list.size()));
    field.push_back(double(world().bonus_list.size()));
    set_game_seed_source({});
    return field;
}

TEST(Replay, TheSameSeedAndInputPlayTheSameGame) {
    const auto first = play_a_scripted_minute();
    const auto second = play_a_scripted_minute();
    EXPECT_GT(first[0], 0);  // something was shot
    // Compared without a tolerance, so that even a small drift in a position shows. The score
    // check above it makes sure that the two games were not equal just because nothing happened.
    EXPECT_EQ(first, second);
}

TEST(Fader, EachFadeTakesTwoHundredStepsOnEverySecondFrame) {
    hl::init_headless_platform();
    kit::open_graphics(800, 600, 32, 75);
    Fader fader = Fader::create(20, 2, 2, 2);
    fader.start();
    int frames_out = 0;
    const double start = hl::now_ms();
    while (fader.is_running() == 1) {
        fader.draw();
        kit::flip_frame();
        ++frames_out;
    }
    EXPECT_FLOAT_EQ(fader.alpha, 0.0f);
    // One step every second frame: 400 frames, about 5.3 s.
    EXPECT_NEAR(frames_out, 400, 2);
    EXPECT_NEAR(hl::now_ms() - start, 5333, 30);
    // The fader's rectangle has to be the last call of the frame, so that it lies over everything
    // drawn before it.
    const auto& rect = hl::last_frame_calls().back();
    EXPECT_EQ(rect.op, hl::DrawOp::rect);
    EXPECT_EQ(rect.w, 800);
    EXPECT_EQ(rect.state.r, 2);
    EXPECT_EQ(rect.state.blend, kit::blend_alpha);

    fader.set_fade_in();
    fader.start();
    int steps = 0;
    // Read after start(), so that a change start() makes to alpha is not counted as a step. Alpha
    // stands still in every second frame, so the loop counts changes and not frames.
    float last = fader.alpha;
    while (fader.is_running() == 1) {
        fader.draw();
        kit::flip_frame();
        if (fader.alpha != last) ++steps;
        last = fader.alpha;
    }
    EXPECT_EQ(steps, 200);
    EXPECT_FLOAT_EQ(fader.alpha, 1.0f);
}

}  // namespace
}  // namespace quorvane::testing
