// Whole games played by a scripted player through the real main loop, recorded, and played again
// by the verifier: in this process, after other games, and in a fresh one. The golden table holds
// what each game must end with on every build, so equal results here and under Wine mean both
// builds play the same game bit for bit.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/name_entry.h"
#include "frontend/replay_store.h"
#include "frontend/score_table.h"
#include "game_fixture.h"
#include "scripted_player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/state_hash.h"
#include "replay/verify.h"
#include "shell/watch_screen.h"
#include "frontend/score_window.h"
#include "orbel/toolkit.h"
#include "shell/settings.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;
namespace pad = kit::pad;

struct Scenario {
    const char* name;
    int seed;
    int weapon_class;  // of the ship when "New Game" is clicked (a new game keeps it)
    Style style;
    bool pad;
    int pause_at;  // the frame of play that Esc leaves for the menu, 0 for none
    std::int32_t score, level;
    std::uint64_t hash;
};

const Scenario golden[] = {
    {"short_game", 11, 1, Style::straight, false, 0, 5, 1, 0xbeb625b0d6663a1bull},
    {"levels_bonuses_class4", 2027, 4, Style::aiming, false, 0, 4700, 6, 0x748b9daa68de3fc8ull},
    {"pause_in_the_middle", 77, 1, Style::aiming, false, 900, 1825, 4, 0x6e8ea48cea3197c6ull},
    {"gamepad", 4242, 2, Style::aiming, true, 0, 6450, 7, 0x7dbe08119d0c5334ull},
};

constexpr int max_frames = 60000;  // a scripted game that lasts longer than this has gone wrong

// The replays recorded so far, by scenario name.
std::map<std::string, std::string>& recorded() {
    static std::map<std::string, std::string> replays;
    return replays;
}

const Scenario& scenario(std::string_view name) {
    for (const auto& s : golden) {
        if (s.name == name) return s;
    }
    throw std::runtime_error("no such scenario");
}

// From now on every game-over screen is left with Esc.
void answer_game_over() {
    hl::on_flip([](int) {
        if (play().lives == 0) hl::tap_key(kit::vk::escape);
    });
}

class ReplayTest : public GameTest, public ::testing::WithParamInterface<Scenario> {
protected:
    // Clicks "New Game" in the menu and plays until the game is over; the replay's bytes. `also`
    // runs at every flip too.
    static std::string play_scripted_game(const Scenario& s, std::function<void(int)> also = {}) {
        // The same clock at every start, so a game ends the same whichever ran before it.
        game_clock().slot = 50'000;
        empty_field();
        settings().gamepad = 1;
        hl::connect_pad(s.pad);
        ship().weapon_class = s.weapon_class;
        shell().game_state = screen::menu;
        hide_window(*name_window().window);  // left open by the last game over until play resumes
        set_game_seed_source([seed = s.seed] { return seed; });
        // The game-over screen waits for Esc.
        hl::on_flip([also](int flip) {
            if (finished_replay()) hl::tap_key(kit::vk::escape);
            if (also) also(flip);
        });
        quick_click(*main_menu().new_game);
        EXPECT_EQ(shell().game_state, screen::playing);

        ScriptedPlayer player(s.style, s.pad);
        for (int frame = 1; !finished_replay() && frame < max_frames; ++frame) {
            if (s.pause_at != 0 && frame == s.pause_at) {
                player.release_all();
                hl::tap_key(kit::vk::escape);
                frames(2);
                EXPECT_EQ(shell().game_state, screen::menu);
                frames(150);
                hl::tap_key(kit::vk::escape);  // resumes
                frames(1);
                EXPECT_EQ(shell().game_state, screen::playing);
            }
            player.before_frame(frame);
            frames(1);
        }
        player.release_all();
        hl::on_flip({});
        set_game_seed_source({});
        EXPECT_TRUE(finished_replay()) << s.name << " did not end";
        const std::string bytes = finished_replay() ? encode_replay(*finished_replay()) : std::string();
        if (!bytes.empty()) recorded()[s.name] = bytes;
        return bytes;
    }
    // Plays the game in progress to its end: the scripted player's frames, each game over answered
    // with Esc. The replay's bytes.
    static std::string play_to_the_end(ScriptedPlayer& player) {
        answer_game_over();
        for (int frame = 1; !finished_replay() && frame < max_frames; ++frame) {
            player.before_frame(frame);
            frames(1);
        }
        player.release_all();
        hl::on_flip({});
        EXPECT_TRUE(finished_replay()) << "the game did not end";
        return finished_replay() ? encode_replay(*finished_replay()) : std::string();
    }
    // The scenario's replay, played now unless an earlier test recorded it.
    static std::string replay_of(std::string_view name) {
        const auto known = recorded().find(std::string(name));
        return known != recorded().end() ? known->second : play_scripted_game(scenario(name));
    }
};

TEST_P(ReplayTest, TheScriptedGameEndsAsTheGoldenTableSaysAndVerifies) {
    const Scenario& s = GetParam();
    const std::string bytes = play_scripted_game(s);
    ASSERT_FALSE(bytes.empty());
    const Replay& r = *finished_replay();
    std::printf("%s: score %d level %d hash 0x%016llxull frames %llu bytes %zu\n", s.name, r.final_score,
                r.final_level, static_cast<unsigned long long>(r.final_hash),
                static_cast<unsigned long long>(r.frame_count()), bytes.size());
    EXPECT_EQ(r.final_score, s.score);
    EXPECT_EQ(r.final_level, s.level);
    EXPECT_EQ(r.final_hash, s.hash);
    EXPECT_EQ(r.start.seed, static_cast<std::uint32_t>(s.seed));
    EXPECT_EQ(r.start.weapon_class, s.weapon_class);

    const Verdict v = verify_replay(bytes);
    EXPECT_EQ(v.kind, Verdict::verified) << verdict_line(v);
    EXPECT_EQ(v.score, r.final_score);
    EXPECT_EQ(v.level, r.final_level);
}

INSTANTIATE_TEST_SUITE_P(Golden, ReplayTest, ::testing::ValuesIn(golden),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ReplayTest, AFreshVerifierProcessGivesTheSameVerdict) {
    for (const auto& s : golden) {
        const std::string path = std::string("replay_") + s.name + ".qrp";
        std::ofstream(path, std::ios::binary) << replay_of(s.name);
        std::FILE* out = popen((std::string(QUORVANE_VERIFIER) + " " + path).c_str(), "r");
        ASSERT_NE(out, nullptr);
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, out) != nullptr;
        const int status = pclose(out);
        ASSERT_TRUE(read) << s.name;
        const std::string expected = "verified score " + std::to_string(s.score) + " level " + std::to_string(s.level);
        EXPECT_EQ(std::string(line).rfind(expected, 0), 0u) << line;
        EXPECT_EQ(status, 0) << s.name;
    }
}

TEST_F(ReplayTest, EveryGameVerifiesAgainAfterTheOthersRanInThisProcess) {
    for (const auto& s : golden) replay_of(s.name);
    for (const auto& s : golden) {
        const Verdict v = verify_replay(replay_of(s.name));
        EXPECT_EQ(v.kind, Verdict::verified) << s.name << ": " << verdict_line(v);
    }
}

TEST_F(ReplayTest, ATableEntryKeepsItsGamesReplayBesideTheScoreFileUntilItLeavesTheTable) {
    write_score_file(score_file_name, {});
    load_score_table();  // five placeholders, in the table and the window's rows
    const std::string bytes = play_scripted_game(scenario("short_game"));
    auto& entries = score_table().entries;
    const auto row = std::find_if(entries.begin(), entries.end(),
                                  [](const ScoreEntry& e) { return e.score == scenario("short_game").score; });
    ASSERT_NE(row, entries.end());
    const ScoreEntry entry = *row;
    const auto stored = stored_replay(entry);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, bytes);
    EXPECT_EQ(replay_path(entry), "replays/" + std::to_string(entry.score) + "-" + std::to_string(entry.level) + ".qrp");
    EXPECT_EQ(verify_replay(*stored).kind, Verdict::verified);

    save_score_table();  // still in the table: kept
    EXPECT_TRUE(stored_replay(entry));
    EXPECT_EQ(read_score_file(score_file_name)->at(0).score, entry.score);  // the score file as ever
    entries.erase(std::find_if(entries.begin(), entries.end(), [&](const ScoreEntry& e) { return e.score == entry.score; }));
    save_score_table();
    EXPECT_FALSE(stored_replay(entry));
}

// What an earlier game may leave behind, and how the next one starts after it.
struct EarlierGame {
    const char* what;
    void (*leave)();
};

// A few frames of play, then Esc: the menu is up and the game could resume.
void leave_for_the_menu(int frames_of_play) {
    for (int i = 0; i < frames_of_play; ++i) main_loop_frame();
    hl::tap_key(kit::vk::escape);
    main_loop_frame();
    ASSERT_EQ(shell().game_state, screen::menu);
}

const EarlierGame earlier_games[] = {
    {"a rock alive, left with Esc",
     [] {
         create_rock(100, 100, 3);
         leave_for_the_menu(3);
     }},
    {"a game over with three rocks",
     [] {
         play().lives = 1;
         create_rock(100, 100, 3);
         create_rock(700, 100, 2);
         create_rock(trunc_int(play().ship->x), trunc_int(play().ship->y), 1);  // on the ship
         answer_game_over();
         main_loop_frame();
         hl::on_flip({});
         ASSERT_EQ(shell().game_state, screen::new_game);
         ASSERT_EQ(play().rock_count, 3);
     }},
    {"mid-respawn with weapon class 4, seven lives, aliens and a burst",
     [] {
         Ship& ship = *play().ship;
         ship.weapon_class = 4;
         ship.respawn_effect = 1;
         ship.respawn_frame = 12;
         play().ship_active = 0;
         play().lives = 7;
         create_rock(100, 100, 3);
         create_alien();
         create_alien();
         create_burst(400, 300);
         leave_for_the_menu(5);
         ASSERT_EQ(world().alien_list.size(), 2u);
         ASSERT_EQ(world().burst_list.size(), 1u);
     }},
};

// Whatever the game before left, a new game starts from the very state the verifier starts a
// replay from. The new game pauses on its first frame of play, so its first checkpoint (three
// seconds in, in the menu) holds the whole hashed start state against the verifier's.
TEST_F(ReplayTest, ANewGameStartsFromTheVerifiersStartWhateverCameBefore) {
    for (const EarlierGame& earlier : earlier_games) {
        SCOPED_TRACE(earlier.what);
        empty_field();
        hide_window(*name_window().window);
        earlier.leave();
        set_game_seed_source([] { return 99; });
        if (shell().game_state == screen::menu) {
            const orbel::Gadget& button = *main_menu().new_game;
            hl::move_pointer(button.screen_x + button.width / 2, button.screen_y + 5);
            frames(1);
            hl::click(button.screen_x + button.width / 2, button.screen_y + 5, 1);
        }
        // The click, or the frame after a game over, starts the game.
        for (int i = 0; i < 3 && shell().game_state != screen::playing; ++i) frames(1);
        ASSERT_EQ(shell().game_state, screen::playing);
        ASSERT_FALSE(finished_replay().has_value()) << "no new game began";
        hl::tap_key(kit::vk::escape);  // on the first frame of play
        frames(1);
        ASSERT_EQ(shell().game_state, screen::menu);
        frames(300);
        hl::tap_key(kit::vk::escape);
        frames(1);
        ASSERT_EQ(shell().game_state, screen::playing);
        ScriptedPlayer player(Style::straight, false);
        const std::string bytes = play_to_the_end(player);
        set_game_seed_source({});
        const Verdict v = verify_replay(bytes);
        EXPECT_EQ(v.kind, Verdict::verified) << verdict_line(v);
    }
}

// An honest game with a pause longer than the limit on play: the menu stood for 241 minutes.
// The frames of the pause are ended as the menu ends them (the recorder's part of a frame and the
// clock), without drawing 1,084,500 menus.
TEST_F(ReplayTest, ALongPauseDoesNotCountAsPlay) {
    constexpr std::uint64_t pause_frames = 241ull * 60 * 75;
    empty_field();
    hide_window(*name_window().window);
    shell().game_state = screen::menu;
    set_game_seed_source([] { return 11; });
    answer_game_over();
    quick_click(*main_menu().new_game);
    ScriptedPlayer player(Style::straight, false);
    for (int frame = 1; frame <= 30; ++frame) {
        player.before_frame(frame);
        frames(1);
    }
    player.release_all();
    ASSERT_FALSE(finished_replay()) << "the game ended before its pause";
    hl::tap_key(kit::vk::escape);
    frames(2);
    ASSERT_EQ(shell().game_state, screen::menu);
    for (std::uint64_t i = 0; i < pause_frames; ++i) end_frame_slot();
    hl::tap_key(kit::vk::escape);
    frames(1);
    ASSERT_EQ(shell().game_state, screen::playing);
    const std::string bytes = play_to_the_end(player);
    set_game_seed_source({});
    hl::on_flip({});
    ASSERT_FALSE(bytes.empty());
    const Replay& r = *finished_replay();
    EXPECT_GT(r.frame_count(), max_replay_frames);
    EXPECT_LT(r.played_frame_count(), 20'000u);
    std::printf("a game with a 241-minute pause: %llu frames, %llu of play, %zu bytes\n",
                static_cast<unsigned long long>(r.frame_count()), static_cast<unsigned long long>(r.played_frame_count()),
                bytes.size());
    const Verdict v = verify_replay(bytes);
    EXPECT_EQ(v.kind, Verdict::verified) << verdict_line(v);
    EXPECT_EQ(v.frames, r.frame_count());
    // The limit is on play: one frame of play less than the game has is refused.
    EXPECT_EQ(verify_replay(bytes, r.played_frame_count() - 1).kind, Verdict::malformed);
}

// The game over screen's replay cannot be kept (a file named "replays" is in the folder's way):
// the player is told, the game goes on, and the best score's upload still carries the replay.
TEST_F(ReplayTest, AReplayThatCannotBeKeptIsToldAndStillUploaded) {
    write_score_file(score_file_name, {});
    load_score_table();
    std::filesystem::remove_all(replay_folder);
    std::ofstream(replay_folder) << "in the way";
    std::vector<std::string> alerts;
    const std::string bytes = play_scripted_game(scenario("short_game"), message_box_answerer("Not saved", alerts));
    std::filesystem::remove(replay_folder);
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_EQ(alerts[0].rfind("The replay of this game could not be kept:|creating ", 0), 0u) << alerts[0];
    const ScoreEntry best = score_table().entries.front();
    EXPECT_EQ(best.score, scenario("short_game").score);
    EXPECT_FALSE(stored_replay(best));
    EXPECT_EQ(replay_of_entry(best), bytes);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::playing);  // the next game began
    hl::on_flip({});
}

// How the watcher works the replay screen, by the frames it has shown: Space taps that pause and
// resume, and a stretch with Right held (four times as fast, and the ship's turn key if any input
// reached it).
struct WatchScript {
    const char* what;
    int pause_at, resume_at;  // 0: no pause
    int fast_from, fast_to;   // 0: never fast
};

TEST_F(ReplayTest, AGameWatchedOnTheReplayScreenEndsInTheVerifiersStateAtEverySpeed) {
    const std::string bytes = replay_of("pause_in_the_middle");
    const Verdict verdict = verify_replay(bytes);
    ASSERT_EQ(verdict.kind, Verdict::verified) << verdict_line(verdict);
    const CheckedReplay checked = check_replay(bytes);
    ASSERT_TRUE(checked.replay);
    const Replay& replay = *checked.replay;
    const auto frames = static_cast<int>(replay.frame_count());
    const WatchScript scripts[] = {
        {"normal speed", 0, 0, 0, 0},
        {"four times as fast", 0, 0, 1, frames},
        {"paused in the middle, then fast", 600, 900, 1200, 1500},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.what);
        // A game in the menu, put aside while the replay plays.
        empty_field(5);
        play().score = 1234;
        shell().game_state = screen::menu;
        const std::uint64_t before = gameplay_state_hash();
        int shown = 0, with_line = 0, paused_frames = 0, fast_frames = 0;
        hl::on_flip([&](int) {
            ++shown;
            for (const auto& call : hl::last_frame_calls()) {
                if (call.op != hl::DrawOp::text || call.text.rfind("REPLAY OF ACE", 0) != 0) continue;
                ++with_line;
                paused_frames += call.text.ends_with("PAUSED");
                fast_frames += call.text.ends_with("FAST x4");
            }
            if (shown == script.pause_at || shown == script.resume_at) hl::tap_key(kit::vk::space);
            if (shown == script.fast_from) hl::press_key(kit::vk::right);
            if (shown == script.fast_to) hl::release_key(kit::vk::right);
        });
        const WatchResult watched = watch_replay(replay, "ACE");
        hl::on_flip({});
        hl::release_key(kit::vk::right);

        EXPECT_EQ(watched.kind, WatchResult::ended) << watched.detail;
        EXPECT_EQ(watched.hash, replay.final_hash);
        EXPECT_EQ(watched.score, verdict.score);
        EXPECT_EQ(watched.level, verdict.level);
        EXPECT_EQ(watched.frames, replay.frame_count());
        // Every picture showed the line; each recorded frame was played once, four to a fast picture,
        // none while paused.
        const int normal_frames = with_line - fast_frames - paused_frames;
        EXPECT_NEAR(fast_frames * fast_watch_speed + normal_frames, frames, fast_watch_speed);
        EXPECT_NEAR(paused_frames, script.resume_at - script.pause_at, 2);
        if (script.fast_from == 1) EXPECT_NEAR(with_line, frames / fast_watch_speed, 2);
        EXPECT_EQ(fast_frames > 0, script.fast_from > 0);
        // The game in the menu is back as it was.
        EXPECT_EQ(shell().game_state, screen::menu);
        EXPECT_EQ(play().score, 1234);
        EXPECT_EQ(gameplay_state_hash(), before);
    }
}

TEST_F(ReplayTest, EscLeavesTheReplayScreenForTheGameThatWasThere) {
    const CheckedReplay checked = check_replay(replay_of("short_game"));
    ASSERT_TRUE(checked.replay);
    empty_field(9);
    shell().game_state = screen::menu;
    const std::uint64_t before = gameplay_state_hash();
    int shown = 0;
    hl::on_flip([&](int) {
        if (++shown == 30) hl::tap_key(kit::vk::escape);
    });
    const WatchResult watched = watch_replay(*checked.replay, "ACE");
    hl::on_flip({});
    EXPECT_EQ(watched.kind, WatchResult::left);
    EXPECT_EQ(watched.frames, 30u);
    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(gameplay_state_hash(), before);
}

TEST_F(ReplayTest, AChosenRowsKeptGameIsWatchedFromTheHighScoreWindow) {
    write_score_file(score_file_name, {});
    load_score_table();
    const std::string bytes = play_scripted_game(scenario("short_game"));  // row 1, its replay kept
    ASSERT_EQ(score_window().local[0].score->text, "5");
    shell().game_state = screen::menu;
    hide_window(*name_window().window);
    click(*main_menu().high_scores);
    ScoreWindow& w = score_window();
    ASSERT_EQ(w.window->hidden, 0);
    EXPECT_EQ(w.watch->disabled, 1);

    quick_click(*w.local[1].name);  // a placeholder: nothing to watch
    EXPECT_FALSE(w.chosen);
    EXPECT_EQ(w.watch->disabled, 1);
    quick_click(*w.local[0].name);
    ASSERT_TRUE(w.chosen);
    EXPECT_FALSE(w.chosen->online);
    EXPECT_EQ(w.watch->disabled, 0);
    EXPECT_EQ(w.local[0].score->color, w.chosen_colour);

    // Watched until the replay line shows, then Esc: back in the window.
    bool line_seen = false;
    hl::on_flip([&](int) {
        for (const auto& call : hl::last_frame_calls())
            line_seen = line_seen || (call.op == hl::DrawOp::text && call.text == "REPLAY OF " + w.local[0].name->text);
        if (line_seen) hl::tap_key(kit::vk::escape);
    });
    quick_click(*w.watch);
    hl::on_flip({});
    EXPECT_TRUE(line_seen);
    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(w.window->hidden, 0);

    // A game of other rules, and a damaged file, each get a message box instead.
    const ScoreEntry entry = score_table().entries.front();
    Replay other = *decode_replay(bytes).replay;
    other.gameplay_version += 1;
    const struct {
        std::string file, said;
    } refused[] = {
        {encode_replay(other), "another version of Quorvane|(gameplay version " + std::to_string(other.gameplay_version)},
        {bytes.substr(0, bytes.size() / 2), "damaged"},
    };
    for (const auto& r : refused) {
        ASSERT_TRUE(store_replay(entry, r.file));
        // The box runs a loop of its own: its texts are read, and it is answered, at a flip there.
        std::string text;
        int seen = 0;
        hl::on_flip([&](int) {
            const auto box = orbel::toolkit().window_list.snapshot().back();
            if (++seen == 5 && box != w.window) {
                for (const auto& child : box->children.snapshot()) {
                    text += child->text + "|";
                    if (child->kind_code() == orbel::kind::button) {
                        hl::move_pointer(child->screen_x + 5, child->screen_y + 5);
                        hl::press_button(1);
                    }
                }
            }
            if (seen == 6) hl::release_button(1);
            if (seen > 200) throw std::runtime_error("the message box never closed");
        });
        quick_click(*w.watch);
        hl::on_flip({});
        EXPECT_NE(text.find(r.said), std::string::npos) << text;
        EXPECT_EQ(shell().game_state, screen::menu);
    }
    ASSERT_TRUE(store_replay(entry, bytes));
}

struct Forgery {
    const char* what;
    void (*change)(Replay&);
    Verdict::Kind kind;
};

// A played frame in the middle of the game turns the other way (a whole run of them, so the
// change is one edit of the recorded input).
void flip_one_input(Replay& r) {
    for (std::size_t i = r.runs.size() / 2; i < r.runs.size(); ++i) {
        if (!r.runs[i].played || r.runs[i].reads.presses[control::left] != 0) continue;
        r.runs[i].reads.held ^= 1 << control::left;
        return;
    }
}

// Paused frames after the end, with made-up checkpoints to match.
void go_on_paused(Replay& r) {
    r.runs.push_back({1000, false, {}});
    r.checkpoints.resize((r.frame_count() - 1) / r.checkpoint_interval);
}

// The game cut off at a checkpoint's frame, with the hashes of the frames kept: it does not end.
void cut_at_a_checkpoint(Replay& r) {
    const std::uint64_t keep = 4ull * r.checkpoint_interval;
    std::vector<FrameRun> runs;
    for (std::uint64_t frames = 0; frames < keep; frames += runs.back().frames) {
        runs.push_back(r.runs[runs.size()]);
        runs.back().frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(runs.back().frames, keep - frames));
    }
    r.runs = runs;
    r.checkpoints.resize(3);
}

// A run of play from the middle of the game on of at least `frames` frames, and the first run
// whose frame took presses of a control (changed, they become what the game never records).
FrameRun& a_run_of_play(Replay& r, std::uint32_t frames = 1) {
    for (std::size_t i = r.runs.size() / 2; i < r.runs.size(); ++i)
        if (r.runs[i].played && r.runs[i].frames >= frames) return r.runs[i];
    throw std::runtime_error("no such run of play");
}
FrameRun& a_run_pressing(Replay& r, int control) {
    for (FrameRun& run : r.runs)
        if (run.reads.presses[static_cast<std::size_t>(control)] != 0) return run;
    throw std::runtime_error("no run pressing the control");
}

// The frame in the middle of a run of play becomes a paused one.
void pause_one_frame(Replay& r) {
    FrameRun& run = a_run_of_play(r, 3);
    const std::size_t at = static_cast<std::size_t>(&run - r.runs.data());
    const FrameRun before{run.frames / 2, true, run.reads}, after{run.frames - run.frames / 2 - 1, true, run.reads};
    r.runs[at] = after;
    r.runs.insert(r.runs.begin() + static_cast<std::ptrdiff_t>(at), {before, FrameRun{1, false, {}}});
}

// The verifier plays only what the game can record; the verdict says what else it found.
TEST_F(ReplayTest, WhatTheGameNeverRecordsIsRefusedWithTheReason) {
    const Replay good = *decode_replay(replay_of("levels_bonuses_class4")).replay;
    struct Refusal {
        const char* what;
        void (*change)(Replay&);
        const char* line;
    };
    const Refusal refusals[] = {
        {"a one-frame pause", pause_one_frame, "malformed: a one-frame pause"},
        {"a played first frame", [](Replay& r) { r.runs.front().played = true; }, "malformed: a played first frame"},
        {"65,535 presses in a frame",
         [](Replay& r) { a_run_pressing(r, control::fire).reads.presses[control::fire] = 65535; },
         "malformed: 65535 presses of a control in one frame"},
        {"one press more than the recorder keeps",
         [](Replay& r) { a_run_pressing(r, control::fire).reads.presses[control::fire] = max_recorded_presses + 1; },
         "malformed: 256 presses of a control in one frame"},
        {"a press of a control not held",
         [](Replay& r) {
             FrameRun& run = a_run_of_play(r);
             run.reads.held &= static_cast<std::uint8_t>(~(1 << control::down));
             run.reads.presses[control::down] = 1;
         },
         "malformed: a press of a control not held"},
    };
    for (const Refusal& refusal : refusals) {
        Replay forged = good;
        refusal.change(forged);
        forged.checkpoints.resize((forged.frame_count() - 1) / forged.checkpoint_interval);
        EXPECT_EQ(verdict_line(verify_replay(encode_replay(forged))), refusal.line) << refusal.what;
    }
    // As many presses as the recorder keeps are the game's own: only the checkpoints can object.
    Replay most = good;
    a_run_pressing(most, control::fire).reads.presses[control::fire] = max_recorded_presses;
    EXPECT_EQ(verify_replay(encode_replay(most)).kind, Verdict::verified);
}

TEST_F(ReplayTest, ForgedAndDamagedReplaysAreRejected) {
    const std::string bytes = replay_of("levels_bonuses_class4");
    const Replay good = *decode_replay(bytes).replay;
    const Forgery forgeries[] = {
        {"one input flipped", flip_one_input, Verdict::mismatch},
        {"score one too high", [](Replay& r) { r.final_score += 1; }, Verdict::mismatch},
        {"level one too high", [](Replay& r) { r.final_level += 1; }, Verdict::mismatch},
        {"a game that goes on", go_on_paused, Verdict::mismatch},
        {"a game cut off at a checkpoint", cut_at_a_checkpoint, Verdict::mismatch},
        {"unknown gameplay version", [](Replay& r) { r.gameplay_version += 1; }, Verdict::unverifiable},
        {"a faster gun", [](Replay& r) { r.start.fire_interval_ms = 50; }, Verdict::malformed},
        {"a fifth weapon class", [](Replay& r) { r.start.weapon_class = 5; }, Verdict::malformed},
        {"a start at the clock's end", [](Replay& r) { r.start.start_slot = std::int64_t{1} << 62; }, Verdict::malformed},
    };
    for (const auto& f : forgeries) {
        Replay forged = good;
        f.change(forged);
        const Verdict v = verify_replay(encode_replay(forged));
        EXPECT_EQ(v.kind, f.kind) << f.what << ": " << verdict_line(v);
    }
    // The final check fails for a claimed score; the flipped input fails at a periodic checkpoint.
    Replay higher = good;
    higher.final_score += 1;
    EXPECT_EQ(verify_replay(encode_replay(higher)).checkpoint, good.checkpoints.size() + 1);
    Replay flipped = good;
    flip_one_input(flipped);
    EXPECT_LE(verify_replay(encode_replay(flipped)).checkpoint, good.checkpoints.size());
    Replay cut = good;
    cut_at_a_checkpoint(cut);
    const Verdict unfinished = verify_replay(encode_replay(cut));
    EXPECT_EQ(unfinished.checkpoint, 4u) << verdict_line(unfinished);  // the final check, after three
    EXPECT_EQ(unfinished.detail, "the game did not end");

    EXPECT_EQ(verify_replay(bytes.substr(0, bytes.size() - 1)).kind, Verdict::malformed);
    EXPECT_EQ(verify_replay(bytes.substr(0, bytes.size() / 2)).kind, Verdict::malformed);
    EXPECT_EQ(verify_replay(std::string(max_replay_bytes + 1, 'Q')).kind, Verdict::malformed);
    EXPECT_EQ(verify_replay(bytes, good.played_frame_count() - 1).kind, Verdict::malformed) << "over the frame limit";
    EXPECT_EQ(verify_replay(bytes, good.played_frame_count()).kind, Verdict::verified);  // the original still passes
}

}  // namespace
}  // namespace quorvane::testing
