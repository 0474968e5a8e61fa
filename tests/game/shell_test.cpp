// The shell: ticker, sound bank, HUD, screen flow, loss of life and the game-over screen.
#include <string>

#include "game_fixture.h"
#include "game/backgrounds.h"
#include "shell/intro.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;
using ShellTest = GameTest;

// One row of the wait_ticker test, with times counted from the last tick. At a period of 13 ms, a
// frame that ends at 40 has used up three whole periods, so last_tick moves by 3 * 13 = 39 and not
// by 40. The odd millisecond stays in the count, and the ticks keep to one grid.
struct TickerCase {
    int frame_ms;        // how long after the last tick the frame ends
    int ticks;           // what wait_ticker returns
    int tick_advance;    // how far last_tick moves
    int returns_at_ms;   // when it returns, after the last tick
};

class WaitTicker : public ::testing::TestWithParam<TickerCase> {};

TEST_P(WaitTicker, SkipsMissedTicksAndWaitsForTheNextBoundary) {
    const TickerCase c = GetParam();
    hl::init_headless_platform();
    hl::advance_ms(1000);
    Ticker ticker = create_ticker(75);
    ASSERT_EQ(ticker.period, 13);
    hl::advance_ms(c.frame_ms);
    EXPECT_EQ(wait_ticker(ticker), c.ticks);
    EXPECT_EQ(ticker.last_tick, 1000 + c.tick_advance);
    EXPECT_EQ(kit::millisecs(), 1000 + c.returns_at_ms);
}

// A frame of 0 or 5 ms waits until 13. One of 13, 26 or 40 ms has already reached a boundary and
// returns at once.
INSTANTIATE_TEST_SUITE_P(Frames, WaitTicker,
                         ::testing::Values(TickerCase{0, 1, 13, 13}, TickerCase{5, 1, 13, 13}, TickerCase{13, 1, 13, 13},
                                           TickerCase{26, 2, 26, 26}, TickerCase{40, 3, 39, 40}));

// Compares names exactly, so the caller has to spell the sound as the bank does, although
// play_named_sound also accepts "WARNING". An unknown name gives 0.
int channel_of(std::string_view name) {
    for (const auto& e : sound_bank().entries) {
        if (e.name == name) return e.channel;
    }
    return 0;
}

TEST_F(ShellTest, SoundRestartOneCutsTheRunningPlayAndRestartZeroLetsItRun) {
    // Three shots in one frame: each request stops the one before; only the last plays on.
    for (int i = 0; i < 3; ++i) play_named_sound("ShipShoot", 1);
    // The comparison adds 1 for each stop event. The first shot has nothing to cut, so three
    // starts go with two stops.
    int stops = 0;
    for (const auto& e : hl::sound_events()) stops += e.op == hl::SoundOp::stop;
    EXPECT_EQ(starts_of("ShipShoot"), 3);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(kit::channel_playing(channel_of("ShipShoot")), 1);

    hl::clear_sound_events();
    play_named_sound("Warning", 0);
    const int channel = channel_of("Warning");
    play_named_sound("WARNING", 0);  // still playing: untouched
    EXPECT_EQ(starts_of("Warning"), 1);
    EXPECT_EQ(channel_of("Warning"), channel);

    stop_all_sounds();
    play_named_sound("warning", 0);  // stopped: starts again from the beginning
    EXPECT_EQ(starts_of("Warning"), 2);
    EXPECT_EQ(kit::channel_playing(channel_of("Warning")), 1);

    hl::clear_sound_events();
    play_named_sound("NoSuchSound", 1);
    EXPECT_TRUE(hl::sound_events().empty());
}

// Frames come at 75 a second, so 150 of them are 2 seconds. With a sound shorter than 1000 ms,
// which is asserted first, at least two starts fit in and there is a gap to measure.
TEST_F(ShellTest, WarningRequestedEveryFrameIsHeardBackToBackWithoutOverlap) {
    const double length = kit::sound_length_ms(sound_bank().entries[6].sound);
    ASSERT_EQ(sound_bank().entries[6].name, "Warning");
    ASSERT_GT(length, 0);
    ASSERT_LT(length, 1000);
    std::vector<double> starts;
    pass_frames(150, [&] {
        // The events recorded so far are counted before the request, so the loop reads just those
        // the request adds. A request made while the sound still plays adds no cue.
        const std::size_t before = hl::sound_events().size();
        request_sound("Warning", 0);
        for (std::size_t i = before; i < hl::sound_events().size(); ++i) {
            if (hl::sound_events()[i].op == hl::SoundOp::cue) starts.push_back(hl::sound_events()[i].at_ms);
        }
    });
    ASSERT_GE(starts.size(), 2u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], length - 1);  // the mixer ends on a whole buffer
        EXPECT_LT(starts[i] - starts[i - 1], length + 2 * 13.34);  // the first frame after it ended
    }
}

// Both are requested with restart 1, which cuts a running play. The cut must stay on that sound's
// own channel, or the second explosion would silence the first.
TEST_F(ShellTest, BothExplosionsOfOneFrameAreHeardOnTheirOwnChannels) {
    request_sound("ShipExplode", 1);
    request_sound("RockExplode", 1);
    EXPECT_NE(channel_of("ShipExplode"), channel_of("RockExplode"));
    EXPECT_EQ(kit::channel_playing(channel_of("ShipExplode")), 1);
    EXPECT_EQ(kit::channel_playing(channel_of("RockExplode")), 1);
}

// The switch counts on the way through request_sound, while play_intro starts its sound even with
// the switch at 0. The test turns it back on when it is done.
TEST_F(ShellTest, SwitchedOffSoundsAreNotRequestedButTheIntroIsHeard) {
    sound_bank().sound_enabled = 0;
    request_sound("NewGame", 1);
    EXPECT_EQ(starts_of("NewGame"), 0);
    play_intro();
    EXPECT_EQ(starts_of("Intro"), 1);
    sound_bank().sound_enabled = 1;
}

// The life in play gets no icon: 5 lives give four, from x 600 in steps of 40. With 0 lives the
// count must not go below zero, and with 7 the sixth icon is still drawn at x 800, the right edge
// of the screen.
struct IconCase {
    int lives;
    std::vector<float> icon_x;
};

class HudIcons : public GameTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(HudIcons, OneIconPerSpareLifeUnclipped) {
    play().lives = GetParam().lives;
    draw_hud();
    kit::flip_frame();
    std::vector<float> xs;
    for (const auto& call : draws_of(hud().ship_icon)) {
        xs.push_back(call.x);
        EXPECT_EQ(call.y, 7);
    }
    EXPECT_EQ(xs, GetParam().icon_x);
}

INSTANTIATE_TEST_SUITE_P(Lives, HudIcons,
                         ::testing::Values(IconCase{0, {}}, IconCase{1, {}}, IconCase{5, {600, 640, 680, 720}},
                                           IconCase{7, {600, 640, 680, 720, 760, 800}}));

TEST_F(ShellTest, HudTextsAndBands) {
    play().score = 1250;
    play().level = 12;
    draw_hud();
    kit::flip_frame();
    const auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, "SCORE :1250");
    EXPECT_EQ(t[0].x, 10);
    EXPECT_EQ(t[0].y, 9);
    EXPECT_EQ(t[0].font, hud().font.get());
    // text_width takes no font and measures in the current one, so the HUD font is set again
    // before the expected x is worked out. Starting half the width left of 400 centres the line on
    // the 800-wide screen.
    kit::set_font(hud().font);
    EXPECT_EQ(t[1].text, "LEVEL : 12");
    EXPECT_EQ(t[1].x, 400 - kit::text_width("LEVEL : 12") / 2);
    ASSERT_EQ(t[2].text.rfind("MEM :", 0), 0u);
    // substr(5) skips "MEM :" and stoll stops at the blank before the slash, so just the byte
    // count is read.
    EXPECT_GT(std::stoll(t[2].text.substr(5)), 1000000);  // the resident set, in bytes
    EXPECT_NE(t[2].text.find(" / FPS :"), std::string::npos);
    EXPECT_EQ(t[2].y, 570);
    std::vector<std::pair<float, float>> bands;
    for (const auto& call : hl::last_frame_calls()) {
        if (call.op != hl::DrawOp::rect) continue;
        bands.emplace_back(call.y, call.h);
        EXPECT_EQ(call.w, 800);
        EXPECT_FLOAT_EQ(call.state.alpha, 0.5f);
        EXPECT_EQ(call.state.r, 10);
        EXPECT_EQ(call.state.blend, kit::blend_alpha);
    }
    EXPECT_EQ(bands, (std::vector<std::pair<float, float>>{{0, 40}, {560, 40}}));
}

TEST_F(ShellTest, MemoryFigureIsReadAtMostOnceASecond) {
    hl::advance_ms(1001);
    const auto memory_text = [] {
        draw_hud();
        kit::flip_frame();
        const std::string line = texts().at(2).text;  // "MEM :<bytes> / FPS :<n>"
        return line.substr(0, line.find(" / FPS"));
    };
    const std::string before = memory_text();
    // Filling with ones writes to the pages, which brings them into the resident set; memory that
    // is just reserved might not be counted.
    std::vector<char> grown(64 << 20, 1);  // 64 MB more in the resident set
    hl::advance_ms(500);
    EXPECT_EQ(memory_text(), before);
    // 500 + 501 is 1001 ms since the first reading, so a new one is due.
    hl::advance_ms(501);
    EXPECT_NE(memory_text(), before);
    // Reading the vector here keeps it in use until after the second measurement.
    EXPECT_EQ(grown.back(), 1);
}

TEST_F(ShellTest, FpsReadingCountsTheFramesOfTheLastSecond) {
    hud().fps_frames = hud().fps_next_ms = hud().fps_reading = 0;
    hl::advance_ms(1);
    EXPECT_EQ(count_fps(), 0);  // the very first reading
    std::vector<int> readings;
    pass_frames(160, [&] { readings.push_back(count_fps()); });
    // Reading 70 comes after about 71 * 13.33 = 946 ms, before the first second is over. Reading
    // 159, at about 2.1 s, follows a full second of counting; the tolerance of 1 allows for a
    // frame on either side of the boundary.
    EXPECT_EQ(readings[70], 0);     // unchanged within the first second
    EXPECT_NEAR(readings[159], 75, 1);
}

TEST_F(ShellTest, EscLeavesPlayUndrawnAndEscInTheMenuResumes) {
    parked_rock(100, 100, 3);
    frames(1);
    hl::tap_key(kit::vk::escape);
    hl::tap_key(kit::vk::escape);
    frames(1);  // two presses between frames: not a single Esc
    EXPECT_EQ(shell().game_state, screen::playing);

    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(shell().resume_allowed, 1);
    EXPECT_TRUE(draws_of(pictures().rock).empty());

    frames(1);
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::playing);
    EXPECT_EQ(world().rock_list.size(), 1u);
    frames(1);
    EXPECT_EQ(draws_of(pictures().rock).size(), 1u);
}

// Taking one from 7 would leave 6, yet 5 is expected: the count is also held to the maximum of 5.
// The old ship must be out of the list, and play().ship must point at the new one, which starts at
// the centre with weapon class 1.
TEST_F(ShellTest, LosingALifeWithSevenLeavesFiveAndOneFreshShip) {
    parked_rock(700, 500, 3);
    play().lives = 7;
    ship().weapon_class = 4;
    destroy_ship(ship());
    lose_life();
    EXPECT_EQ(play().lives, 5);
    EXPECT_EQ(play().ship_active, 0);
    ASSERT_EQ(world().ship_list.size(), 1u);
    EXPECT_EQ(world().ship_list.snapshot()[0], play().ship);
    EXPECT_EQ(ship().weapon_class, 1);
    EXPECT_EQ(ship().respawn_effect, 1);
    EXPECT_EQ(ship().x, 400);
    EXPECT_EQ(ship().y, 300);
}

TEST_F(ShellTest, GameOverFlushesTheScoreWaitsForEscAndStartsANewGame) {
    play().lives = 1;
    parked_rock(700, 500, 3);
    frames(2);  // the loop's pacing settles
    add_score(40);
    frames(15);
    // A gain is paid out one point a frame: after 15 frames, 15 of the 40 show and 25 are still
    // owed. Losing the last life must pay those 25 at once, which gives the 40 expected below.
    ASSERT_EQ(play().score, 15);
    parked_rock(400, 300, 1);  // on the ship
    std::vector<std::string> game_over_texts;
    hl::on_flip([&](int) {
        for (const auto& call : hl::last_frame_calls()) {
            if (call.op == hl::DrawOp::text) game_over_texts.push_back(call.text);
        }
    });
    const double entered = hl::now_ms();
    // The Esc has to be scheduled before frames(1), because that call stays inside the game-over
    // screen until the key comes.
    hl::schedule(entered + 2000, [] { hl::tap_key(kit::vk::escape); });
    frames(1);
    // The hook writes to a local vector, so it is taken off before the vector goes away and before
    // later frames add their texts.
    hl::on_flip(nullptr);

    EXPECT_GE(hl::now_ms() - entered, 2000);
    ASSERT_FALSE(game_over_texts.empty());
    EXPECT_EQ(game_over_texts.front(), "GAME OVER ... PRESS ESC TO CONTINUE");
    EXPECT_EQ(play().score, 40);  // flushed, and not counted again by the rest of that frame
    EXPECT_EQ(play().lives, 0);
    EXPECT_EQ(starts_of("YouAreDead"), 1);
    EXPECT_EQ(shell().game_state, screen::new_game);

    frames(1);
    EXPECT_EQ(shell().game_state, screen::playing);
    EXPECT_EQ(play().score, 0);
    EXPECT_EQ(play().lives, 5);
    EXPECT_EQ(play().level, 1);
    EXPECT_EQ(world().ship_list.size(), 1u);
    EXPECT_EQ(ship().weapon_class, 1);
    EXPECT_EQ(world().rock_list.size(), 1u);
}

TEST_F(ShellTest, GameOverScreenDrawsTheBackdropAndTextInTheHudFont) {
    play().lives = 1;
    draw_hud();  // the HUD font is the last one set
    hl::schedule(hl::now_ms() + 100, [] { hl::tap_key(kit::vk::escape); });
    lose_life();
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].x, 50);
    EXPECT_EQ(t[0].y, 300);
    EXPECT_EQ(t[0].font, hud().font.get());
    EXPECT_EQ(t[0].state.r, 255);
    EXPECT_FLOAT_EQ(t[0].state.alpha, 1.0f);
    int images = 0;
    for (const auto& call : hl::last_frame_calls()) images += call.op == hl::DrawOp::image;
    EXPECT_EQ(images, 3);  // the three background layers, nothing of the field
}

// A close request is honoured where the program waits for the player: the main loop and the
// game-over screen both quit the game (exit code 0) instead of ignoring it.
TEST_F(ShellTest, CloseRequestQuitsFromTheMainLoopAndFromTheGameOverScreen) {
    for (bool in_game_over : {false, true}) {
        start_game_from_scratch();
        empty_field();
        parked_rock(700, 500, 3);
        if (in_game_over) {
            // One life and a rock on the ship lead to the game-over screen in the coming frame,
            // and the request at 500 ms arrives while it waits.
            play().lives = 1;
            parked_rock(400, 300, 1);
            hl::schedule(hl::now_ms() + 500, [] { hl::request_close(); });
        } else {
            hl::request_close();
        }
        // Here the end of the program arrives as a ProcessEnded exception, so the test can check
        // the exit code and go on. If frames(1) returns, the close request was ignored, and that
        // is recorded as a failure.
        try {
            frames(1);
            ADD_FAILURE() << "the game went on";
        } catch (const ProcessEnded& e) {
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_TRUE(world().rock_list.empty());
        EXPECT_TRUE(world().background_list.empty());
        EXPECT_TRUE(sound_bank().entries.empty());
        EXPECT_EQ(hud().font, nullptr);
    }
    start_game_from_scratch();  // the rest of this program's tests run on a started game
}

}  // namespace
}  // namespace quorvane::testing
