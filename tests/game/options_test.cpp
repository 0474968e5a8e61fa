// The Options window inside the running game: its sound, each setting acting at once, Cancel
// putting everything back, and Ok saving the settings file that the next start reads.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/main_menu.h"
#include "frontend/options_window.h"
#include "frontend/score_window.h"
#include "game/ship.h"
#include "game_fixture.h"
#include "kit/audio.h"
#include "kit/graphics.h"
#include "shell/settings.h"

namespace quorvane::testing {
namespace {

namespace hl = kit::headless;

// Each test starts in the menu with the default settings in force, both windows hidden and no
// settings file on disk.
class OptionsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Applied and not just assigned, so that the mixer, the screen mode and the sound switch
        // go back as well.
        apply_settings(Settings{});
        hide_window(*options_window().window);
        hide_window(*score_window().window);
        shell().game_state = screen::menu;
        std::filesystem::remove(settings_file_name);
        hl::clear_sound_events();
        frames(2);
    }
    static OptionsWindow& w() { return options_window(); }
    static void open() {
        click(*main_menu().options);
        // One more frame, so that the window just opened is placed before a test reads its
        // gadgets' positions.
        frames(1);
    }
};

TEST_F(OptionsTest, OptionsPlaysItsSoundAndOpensAWindowThatTakesTheFirstClick) {
    open();
    EXPECT_EQ(starts_of("Options"), 1);
    EXPECT_EQ(w().window->hidden, 0);
    EXPECT_EQ(w().window->text, "Options");
    quick_click(*w().hud_line);  // the window is active: no click is spent on activating it
    EXPECT_EQ(settings().show_hud_line, 0);
    click(*w().cancel);
    EXPECT_EQ(w().window->hidden, 1);
    quick_click(*main_menu().high_scores);  // and the menu has the activation back
    EXPECT_EQ(score_window().window->hidden, 0);
}

TEST_F(OptionsTest, SoundOffSilencesEveryLaterRequest) {
    open();
    click(*w().sound);
    EXPECT_EQ(sound_bank().sound_enabled, 0);
    click(*w().ok);
    // The first open() was still heard, so its "Options" start is dropped before the silent part
    // begins.
    hl::clear_sound_events();
    click(*main_menu().options);
    click(*w().cancel);
    click(*main_menu().new_game);
    ASSERT_EQ(shell().game_state, screen::playing);
    hl::press_key(kit::vk::space);
    hl::press_key(kit::vk::up);
    frames(3);
    // A shot in the world proves that the keys were acted on, so the missing ShipShoot is due to
    // the switch.
    EXPECT_FALSE(world().shot_list.empty());
    for (const char* name : {"Options", "NewGame", "ShipShoot", "ShipEngine"}) EXPECT_EQ(starts_of(name), 0) << name;
}

TEST_F(OptionsTest, TheVolumeReachesTheMixerAtOnceAndSoundsWhenTheKnobIsLetGo) {
    open();
    const orbel::Slider& slider = *w().volume;
    const int knob_x = slider.screen_x + static_cast<int>(slider.knob_pos), knob_y = slider.screen_y + slider.height / 2;
    hl::move_pointer(knob_x, knob_y);
    frames(1);
    hl::press_button(1);
    frames(1);
    // Half the width to the left takes the default volume of 100 to about 50, well under the 90
    // checked below.
    hl::move_pointer(knob_x - slider.width / 2, knob_y);
    frames(2);
    EXPECT_LT(slider.value, 90.0f);
    // The setting drops the slider's fraction: a slider at 49.7 is stored as 49, which the mixer
    // gets as 0.49.
    EXPECT_FLOAT_EQ(kit::master_volume(), static_cast<float>(settings().volume) / 100.0f);
    EXPECT_EQ(settings().volume, static_cast<int>(slider.value));
    EXPECT_EQ(starts_of("ShipShoot"), 0);  // not while dragging
    hl::release_button(1);
    frames(2);
    EXPECT_EQ(starts_of("ShipShoot"), 1);
}

TEST_F(OptionsTest, CancelPutsBackWhatWasThereBefore) {
    // Volume 70 and the hidden HUD line differ from the defaults, 100 and shown, so a Cancel that
    // went back to the defaults would be caught.
    const Settings before{.sound = 1, .volume = 70, .full_screen = 1, .show_hud_line = 0, .gamepad = 1};
    apply_settings(before);
    open();
    click(*w().sound);
    click(*w().hud_line);
    click(*w().gamepad);
    w().volume->value = 20;
    w().display->select_text(display_window_text, 1);
    frames(1);
    EXPECT_FALSE(kit::full_screen());
    EXPECT_FLOAT_EQ(kit::master_volume(), 0.2f);
    // All five fields listed here now differ from the ones before, so Cancel has to restore every
    // one.
    EXPECT_EQ(settings(), (Settings{.sound = 0, .volume = 20, .full_screen = 0, .show_hud_line = 1, .gamepad = 0}));

    click(*w().cancel);
    EXPECT_EQ(settings(), before);
    EXPECT_TRUE(kit::full_screen());
    EXPECT_FLOAT_EQ(kit::master_volume(), 0.7f);
    EXPECT_EQ(sound_bank().sound_enabled, 1);
    EXPECT_FALSE(std::filesystem::exists(settings_file_name));
}

TEST_F(OptionsTest, EscDuringPlayClosesTheWindowLikeCancel) {
    open();
    click(*w().sound);
    // The screen is switched under the open window, as if play went on with it showing; Esc then
    // has to undo the sound click too.
    shell().game_state = screen::playing;
    frames(1);
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::menu);
    EXPECT_EQ(w().window->hidden, 1);
    EXPECT_EQ(settings().sound, 1);
}

TEST_F(OptionsTest, AnEscThatClosesTheDisplayListDoesNotResumePlay) {
    shell().resume_allowed = 1;  // a game was left with Esc: Esc in the menu resumes it
    open();
    click(*w().display);
    ASSERT_EQ(orbel::toolkit().popup_open, 1);
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(orbel::toolkit().popup_open, 0);
    EXPECT_EQ(shell().game_state, screen::menu);
    // The first Esc was spent on the list, so only this second one reaches the menu and resumes
    // the game.
    hl::tap_key(kit::vk::escape);
    frames(1);
    EXPECT_EQ(shell().game_state, screen::playing);
}

TEST_F(OptionsTest, TheHudLineFollowsItsSwitch) {
    for (int shown : {1, 0}) {
        settings().show_hud_line = shown;
        // Draws the HUD alone; the flip then ends the frame, which makes its texts the ones that
        // texts() reads.
        draw_hud();
        kit::flip_frame();
        bool line = false;
        for (const auto& call : texts()) line |= call.text.starts_with("MEM :");
        EXPECT_EQ(line, shown == 1);
    }
}

// Ok writes the file and the next start reads it, so these cases start the game afresh.
class SavedOptionsTest : public OptionsTest {
protected:
    // The saved file and the chosen settings must not reach the tests that follow, so folder and
    // state are made anew.
    void TearDown() override {
        OptionsTest::TearDown();
        start_game_from_scratch();
    }
    static std::string file_text() {
        // Binary mode keeps the line ends as written, since the text is compared byte for byte.
        std::ifstream in(settings_file_name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SavedOptionsTest, OkSavesTheSettingsAndTheNextStartPutsThemInForce) {
    // Written after the start-up has run, so the game has not read it: a bad value, an unknown key
    // and one good line, which Ok must replace.
    std::ofstream(settings_file_name, std::ios::binary) << "volume=zz\x01\xff\nwhatever=1\nsound=1\n";
    open();
    click(*w().sound);
    click(*w().hud_line);
    w().volume->value = 40;
    w().display->select_text(display_window_text, 1);
    click(*w().ok);
    EXPECT_EQ(w().window->hidden, 1);
    const Settings chosen{.sound = 0, .volume = 40, .full_screen = 0, .show_hud_line = 0, .gamepad = 1};
    EXPECT_EQ(settings(), chosen);
    EXPECT_EQ(file_text(), format_settings(chosen));  // rewritten whole, the damaged lines gone
    EXPECT_FALSE(std::filesystem::exists(std::string(settings_file_name) + ".new"));

    // The restart resets settings() to the defaults but keeps the folder, so the chosen values can
    // only come back from the file.
    restart_game();
    EXPECT_EQ(settings(), chosen);
    EXPECT_EQ(sound_bank().sound_enabled, 0);
    EXPECT_FALSE(kit::full_screen());
    EXPECT_FLOAT_EQ(kit::master_volume(), 0.4f);
    shell().game_state = screen::menu;
    open();
    EXPECT_EQ(w().sound->state, 0);
    EXPECT_EQ(w().hud_line->state, 0);
    EXPECT_EQ(w().gamepad->state, 1);
    EXPECT_EQ(w().display->selected_text, display_window_text);
    EXPECT_FLOAT_EQ(w().volume->value, 40.0f);
}

TEST_F(SavedOptionsTest, WithoutASettingsFileTheGameStartsWithItsDefaults) {
    std::filesystem::remove(settings_file_name);
    restart_game();
    // The sound switch, screen mode and volume are checked besides the struct, to show that the
    // start-up also put the defaults in force.
    EXPECT_EQ(settings(), Settings{});
    EXPECT_EQ(sound_bank().sound_enabled, 1);
    EXPECT_TRUE(kit::full_screen());
    EXPECT_FLOAT_EQ(kit::master_volume(), 1.0f);
}

}  // namespace
}  // namespace quorvane::testing
