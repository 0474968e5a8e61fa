// The front end inside the running game: the menu's buttons and sounds, the credits box, Esc
// between play and menu, the game over with the name entry, and "Exit" writing the score file.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "frontend/main_menu.h"
#include "frontend/name_entry.h"
#include "frontend/options_window.h"
#include "frontend/replay_store.h"
#include "frontend/score_table.h"
#include "frontend/score_window.h"
#include "game/ship.h"
#include "game_fixture.h"
#include "orbel/toolkit.h"
#include "orbel/window.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;

// Each test starts on the menu screen with the score and name windows hidden and the sound log
// cleared, so starts_of() leaves out whatever sounded in earlier tests.
class FrontEndTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        shell().game_state = screen::menu;
        score_window().window->hidden = 1;
        name_window().window->hidden = 1;
        hide_main_menu(0);
        hl::clear_sound_events();
        frames(2);
    }
};

TEST_F(FrontEndTest, OptionsAndHighScoresPlayTheirSoundsAndTheWindowOpensAndCloses) {
    click(*main_menu().options);
    EXPECT_EQ(starts_of("Options"), 1);
    EXPECT_EQ(shell().game_state, screen::menu);
    click(*options_window().cancel);  // the Options window stands over the menu

    click(*main_menu().high_scores);
    EXPECT_EQ(starts_of("HighScores"), 1);
    EXPECT_EQ(score_window().window->hidden, 0);
    click(*score_window().ok);
    EXPECT_EQ(score_window().window->hidden, 1);
}

TEST_F(FrontEndTest, OptionsThatCannotBeSavedAreToldAndTheMenuGoesOn) {
    // A directory under the name that the save creates first makes that step fail, so the save
    // cannot go through.
    const std::string in_the_way = std::string(settings_file_name) + ".new";
    std::filesystem::create_directory(in_the_way);
    std::vector<std::string> alerts;
    // The box is answered from the flip callback, since the click that opens it does not return
    // while the box waits.
    hl::on_flip(message_box_answerer("Not saved", alerts));
    click(*main_menu().options);
    click(*options_window().ok);
    hl::on_flip(nullptr);
    // Cleared away before the ASSERT, which would leave the test at once and let the directory
    // spoil the saves of later tests.
    std::filesystem::remove(in_the_way);
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    // rfind() with position 0 finds the text only at the very start, so this is a prefix check;
    // what follows the last colon is left open.
    EXPECT_EQ(alerts[0].rfind("The options could not be saved:|creating quorvane.cfg.new: ", 0), 0u) << alerts[0];
    EXPECT_EQ(options_window().window->hidden, 1);
    quick_click(*main_menu().new_game);  // the menu takes the next click
    EXPECT_EQ(shell().game_state, screen::playing);
}

TEST_F(FrontEndTest, AQuickClickOnNewGameStartsTheGame) {
    quick_click(*main_menu().new_game);
    EXPECT_EQ(starts_of("NewGame"), 1);
    EXPECT_EQ(shell().game_state, screen::playing);
}

TEST_F(FrontEndTest, NewGameWhilePausedDiscardsTheGameAndKeepsTheWeaponClass) {
    shell().game_state = screen::playing;
    parked_rock(100, 100, 3);
    parked_rock(600, 100, 3);
    ship().weapon_class = 3;
    play().score = 99;
    play().lives = 2;
    frames(1);
    hl::tap_key(kit::vk::escape);
    frames(2);
    ASSERT_EQ(shell().game_state, screen::menu);
    // Holds on to the ship of the abandoned game for the comparison below: the new game has to go
    // on with the same object, weapon class 3 included, while score 99 and lives 2 go back to 0
    // and 5.
    auto kept = play().ship;

    click(*main_menu().new_game);
    EXPECT_EQ(starts_of("NewGame"), 1);
    EXPECT_EQ(shell().game_state, screen::playing);
    EXPECT_EQ(play().score, 0);
    EXPECT_EQ(play().lives, 5);
    EXPECT_EQ(play().level, 1);
    EXPECT_EQ(world().rock_list.size(), 1u);
    EXPECT_EQ(play().ship, kept);
    EXPECT_EQ(ship().weapon_class, 3);
}

TEST_F(FrontEndTest, EscInTheMenuResumesOnlyAfterAGameWasLeftWithEsc) {
    // empty_field() has set resume_allowed to 0, so there is no game to go back to and this Esc
    // changes nothing.
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::menu);
    kit::flush_keys();  // that Esc was never read: it would count with the next one

    shell().game_state = screen::playing;
    score_window().window->hidden = 0;  // Esc during play hides the windows
    frames(1);
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(score_window().window->hidden, 1);
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::playing);
}

TEST_F(FrontEndTest, CreditsShowTheAboutBoxUntilItsOkIsClicked) {
    std::string title, text;
    int flips = 0;
    hl::on_flip([&](int) {
        // Taken anew on each flip: the last window in the list is the box once it has opened, and
        // some other window before that.
        const auto box = orbel::toolkit().window_list.snapshot().back();
        // click() runs four main loop frames, so a fifth flip within it comes from the box's own
        // waiting loop.
        if (++flips == 5) {  // the box is up: answer it
            title = box->text;
            auto ok = button_in(*box, "Ok");
            // A failed ASSERT leaves only this callback, not the test; the box then stays open
            // until the limit of 50 flips ends it.
            ASSERT_TRUE(ok);
            hl::move_pointer(ok->screen_x + 5, ok->screen_y + 5);
            hl::press_button(1);
        }
        if (flips == 6) hl::release_button(1);
        // Without a limit, a box that ignores the click would hold the test forever; the exception
        // breaks out of its loop and fails the test.
        if (flips > 50) throw std::runtime_error("the credits box never closed");
    });
    click(*main_menu().credits);
    hl::on_flip(nullptr);
    EXPECT_EQ(starts_of("Credits"), 1);
    EXPECT_EQ(title, "About Quorvane");
    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_LT(flips, 20);

    // The menu takes the next click at once, not spending it on making the desktop active again.
    quick_click(*main_menu().new_game);
    EXPECT_EQ(shell().game_state, screen::playing);
}

TEST_F(FrontEndTest, AQualifyingGameOverTakesTheNameAndPutsTheScoreOnTop) {
    shell().game_state = screen::playing;
    shell().player_name = "";
    // The last life: lose_life() then runs the whole game-over screen and returns when it has
    // ended, so the keys must come from the flip callback.
    play().lives = 1;
    add_score(score_table().entries.front().score + 250);
    int flips = 0;
    bool window_shown = false, menu_hidden = false;
    // The keys are spread over the flips: Q and V at 2, Enter at 4, Z at 6 and Esc at 8, which
    // ends the screen with the name "QVZ".
    hl::on_flip([&](int) {
        ++flips;
        if (flips == 2) {
            // Noted now and checked afterwards, because both are back to the opposite state when
            // lose_life() returns.
            window_shown = name_window().window->hidden == 0;
            menu_hidden = main_menu().new_game->hidden == 1;
            hl::type_text("q");  // typed characters are not keys: only the key table counts
            hl::tap_key('Q');
            hl::tap_key('V');
        }
        if (flips == 4) hl::tap_key(kit::vk::enter);  // hides the window, typing goes on
        if (flips == 6) hl::tap_key('Z');
        if (flips == 8) hl::tap_key(kit::vk::escape);
        if (flips > 50) throw std::runtime_error("the game-over screen never ended");
    });
    destroy_ship(ship());
    lose_life();
    hl::on_flip(nullptr);
    EXPECT_TRUE(window_shown);
    EXPECT_TRUE(menu_hidden);
    EXPECT_EQ(name_window().window->hidden, 1);
    EXPECT_EQ(main_menu().new_game->hidden, 0);
    EXPECT_EQ(shell().player_name, "QVZ");
    EXPECT_EQ(score_window().local[0].name->text, "QVZ");
    EXPECT_EQ(score_table().entries.front().score, play().score);
    EXPECT_EQ(shell().game_state, screen::new_game);
}

TEST_F(FrontEndTest, AGameOverBelowTheBestShowsNoWindow) {
    play().lives = 1;
    score_table().entries.front().score = 1000000;
    bool window_shown = false;
    int flips = 0;
    hl::on_flip([&](int) {
        // Gathered over all flips, so that a window shown for a single frame is enough to fail the
        // test.
        window_shown |= name_window().window->hidden == 0;
        if (++flips == 3) hl::tap_key(kit::vk::escape);
    });
    destroy_ship(ship());
    lose_life();
    hl::on_flip(nullptr);
    EXPECT_FALSE(window_shown);
    EXPECT_EQ(score_table().entries.front().score, 1000000);
}

// Quitting tears the game down, so this case starts the game afresh for itself.
class ExitTest : public GameTest {
protected:
    // Does not call GameTest::SetUp(), so empty_field() is not run and the game stands as the
    // start-up left it.
    void SetUp() override { start_game_from_scratch(); }
    void TearDown() override { start_game_from_scratch(); }
};

TEST_F(ExitTest, ExitPlaysItsSoundAndWritesTheScoreFile) {
    std::remove(score_file_name);
    score_table().entries.front() = {4321, "ACE", 7};
    shell().game_state = screen::menu;
    main_loop_frame();
    const auto& exit = *main_menu().exit;
    hl::move_pointer(exit.screen_x + 10, exit.screen_y + 5);
    main_loop_frame();
    hl::press_button(1);
    main_loop_frame();
    hl::release_button(1);
    // The last frame handles the release and quits from inside it: ProcessEnded climbs out through
    // main_loop_frame(), and FAIL() is reached only when nothing was thrown.
    try {
        main_loop_frame();
        FAIL() << "Exit did not end the program";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
    }
    const auto saved = read_score_file(score_file_name);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 5u);
    EXPECT_EQ((*saved)[0].name, "ACE");
    EXPECT_EQ((*saved)[0].score, 4321);
    EXPECT_TRUE(score_table().entries.empty());
}

TEST_F(ExitTest, AScoreFileThatCannotBeSavedIsToldAndKeepsItsTableAndReplays) {
    // One row on disk against a different table in memory: finding a single row with 300
    // afterwards shows that the failed save left the old file alone.
    ASSERT_TRUE(write_score_file(score_file_name, {{300, "OLD", 2}}));
    std::filesystem::create_directories(replay_folder);
    // The name carries the row's score and its last value, 300 and 2, which ties the replay to the
    // row on disk.
    const std::string kept_replay = std::string(replay_folder) + "/300-2.qrp";
    std::ofstream(kept_replay) << "the game of 300";
    const std::string in_the_way = std::string(score_file_name) + ".new";
    std::filesystem::create_directory(in_the_way);
    score_table().entries.front() = {4321, "ACE", 7};  // the table in memory no longer holds 300
    std::vector<std::string> alerts;
    hl::on_flip(message_box_answerer("Not saved", alerts));
    shell().game_state = screen::menu;
    try {
        click(*main_menu().exit);
        FAIL() << "Exit did not end the program";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
    }
    hl::on_flip(nullptr);
    std::filesystem::remove(in_the_way);
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_EQ(alerts[0].rfind("The high scores could not be saved:|creating Quorvane.sco.new: ", 0), 0u) << alerts[0];
    const auto saved = read_score_file(score_file_name);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ((*saved)[0].score, 300);
    EXPECT_TRUE(std::filesystem::exists(kept_replay)) << "a failed save removed a replay of the table on disk";
}

TEST_F(ExitTest, ClosingTheWindowAtTheNameEntryKeepsTheNewHighScore) {
    std::remove(score_file_name);
    shell().game_state = screen::playing;
    shell().player_name = "";
    play().lives = 1;
    add_score(score_table().entries.front().score + 250);
    int flips = 0;
    // No Enter and no Esc here: the name is still being typed when the close request arrives at
    // flip 4, and "Q" must be saved as it stands.
    hl::on_flip([&](int) {
        if (++flips == 2) hl::tap_key('Q');
        if (flips == 4) hl::request_close();
    });
    try {
        destroy_ship(*play().ship);
        lose_life();
        FAIL() << "the close request did not end the program";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
    }
    hl::on_flip(nullptr);
    const auto saved = read_score_file(score_file_name);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[0].name, "Q");
    EXPECT_EQ((*saved)[0].score, play().score);
}

}  // namespace
}  // namespace quorvane::testing
