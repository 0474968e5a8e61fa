// The screen-mode requester: its mode list from the modes that exist, the texts and the choices.
#include "modal_script.h"
#include "orbel/screen_mode_requester.h"

namespace orbel_test {
namespace {

using orbel::ScreenMode;

TEST(ScreenModes, TextsNameTheirModes) {
    const std::pair<ScreenMode, const char*> cases[] = {
        {{640, 480, 16}, "Screen mode 640 - 480 - 16 Bits"},
        {{1024, 768, 24}, "Screen mode 1024 - 768 - 24 Bits"},
        {{1600, 1200, 32}, "Screen mode 1600 - 1200 - 32 Bits"},
        {{800, 600, 0}, "Screen mode 800 - 600 - Window"},
    };
    for (const auto& [mode, text] : cases) {
        EXPECT_EQ(orbel::screen_mode_text(mode), text);
        EXPECT_EQ(orbel::screen_mode_from_text(text), mode);
    }
    for (const char* other : {"", "[]", "Screen mode 1920 - 1080 - 32 Bits", "screen mode 800 - 600 - Window"})
        EXPECT_EQ(orbel::screen_mode_from_text(other), (ScreenMode{640, 480, 16})) << other;
}

TEST(ScreenModes, RefreshArgumentPerSynchronisationChoice) {
    EXPECT_EQ(orbel::refresh_for_sync_choice("No synchronization"), 65536);
    EXPECT_EQ(orbel::refresh_for_sync_choice("Monitor frequency 60 Hz"), 60);
    EXPECT_EQ(orbel::refresh_for_sync_choice("Monitor frequency 75 Hz"), 75);
    EXPECT_EQ(orbel::refresh_for_sync_choice(""), 0);
}

TEST(ScreenModes, RowsListOnlyModesThatExist) {
    hl::init_headless_platform();
    // The headless display offers a window wherever it has a mode of that size.
    hl::set_display_modes({{800, 600, 16, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}});
    const std::vector<std::string> all = orbel::screen_mode_rows({1, 1, 1, 1, 1});
    const std::vector<std::string> expected{
        "[]",  // 640 x 480 offered but missing: its separator alone
        "Screen mode 800 - 600 - 16 Bits", "Screen mode 800 - 600 - 32 Bits", "Screen mode 800 - 600 - Window", "[]",
        "Screen mode 1024 - 768 - 32 Bits", "Screen mode 1024 - 768 - Window", "[]",
        "[]"};  // 1280 x 1024 as 640 x 480; 1600 x 1200 has no separator
    EXPECT_EQ(all, expected);
    EXPECT_EQ(orbel::screen_mode_rows({0, 1, 0, 0, 0}),
              (std::vector<std::string>{"Screen mode 800 - 600 - 16 Bits", "Screen mode 800 - 600 - 32 Bits",
                                        "Screen mode 800 - 600 - Window", "[]"}));
    EXPECT_TRUE(orbel::screen_mode_rows({0, 0, 0, 0, 0}).empty());
}

class ScreenModeRequester : public GuiTest {
protected:
    // Milliseconds one flip waits: the refresh the screen was opened with.
    static double flip_wait_ms() {
        const double before = hl::now_ms();
        kit::flip_frame();
        return hl::now_ms() - before;
    }
};

TEST_F(ScreenModeRequester, OpensTheChosenModeOnItsOwnScreenAndLeavesTheToolkitStopped) {
    hl::set_display_modes({{800, 600, 16, 60}, {800, 600, 32, 60}, {1024, 768, 16, 60}});
    int backdrops = 0;
    orbel::toolkit().hooks.draw_backdrop = [&] { ++backdrops; };
    const auto file = orbel::Menu::create("File");  // the application's menu bar, made for the old screen
    file->add_item("Quit");
    ModalScript script;
    double last_flip_ms = 0;
    script.then([&] { last_flip_ms = hl::now_ms(); });
    script.then([&] {
        // Its screen has no synchronisation and no rate: the loop still keeps 60 frames a second.
        EXPECT_NEAR(hl::now_ms() - last_flip_ms, 1000.0 / 60, 0.01);
        EXPECT_EQ(kit::screen_width(), 640);
        EXPECT_EQ(kit::screen_height(), 480);
        const auto modes = find_gadget<orbel::ListBox>();
        std::vector<std::string> rows;
        for (const auto& item : modes->items) rows.push_back(item.text);
        EXPECT_EQ(rows, (std::vector<std::string>{"Screen mode 800 - 600 - 16 Bits", "Screen mode 800 - 600 - 32 Bits",
                                                  "Screen mode 800 - 600 - Window", "[]",
                                                  "Screen mode 1024 - 768 - 16 Bits",
                                                  "Screen mode 1024 - 768 - Window", "[]"}));
        EXPECT_EQ(modes->selected_text, "Screen mode 800 - 600 - 32 Bits");
        EXPECT_EQ(find_gadget<orbel::ComboBox>()->selected_text, "No synchronization");
    });
    script.click(list_row("Screen mode 1024 - 768 - 16 Bits"));
    choose_in_combo(script, "Monitor frequency 75 Hz");
    script.click(inside<orbel::Button>("Open"));

    EXPECT_EQ(orbel::screen_mode_requester("Screen mode", "", {0, 1, 1, 0, 0}), orbel::mode_choice::open);
    EXPECT_EQ(kit::screen_width(), 1024);
    EXPECT_EQ(kit::screen_height(), 768);
    EXPECT_NEAR(flip_wait_ms(), 1000.0 / 75, 0.01);
    EXPECT_TRUE(orbel::toolkit().window_list.empty());
    EXPECT_EQ(orbel::toolkit().activation_enabled, 1);
    EXPECT_EQ(backdrops, 0) << "the requester owns its screen: no application backdrop";

    orbel::gui_start(1, 1);  // the application's restart keeps its hooks
    orbel::gui_frame();
    ASSERT_TRUE(orbel::toolkit().hooks.draw_backdrop);

    // The application's menu lives on, with its bar made for the new screen, and still chooses.
    ASSERT_EQ(orbel::toolkit().menu_list.size(), 1u);
    EXPECT_EQ(kit::image_width(orbel::toolkit().menu_bar_picture), 1024);
    const int line = orbel::fonts().line_height;
    hl::move_pointer(file->x + 10, line / 2);
    hl::press_button(1);
    kit::flip_frame();
    orbel::gui_frame();
    hl::move_pointer(file->x + 30, file->y + line + 2 + line / 2);
    hl::release_button(1);
    kit::flip_frame();
    orbel::gui_frame();
    EXPECT_EQ(file->chosen, "Quit");
}

TEST_F(ScreenModeRequester, DefaultModeAndFallbacks) {
    struct Case {
        std::vector<hl::DisplayMode> modes;
        orbel::ResolutionOffers offers;
        const char* button;
        int choice, width, height;
        double flip_ms;  // no synchronisation and no rate: 60 frames a second all the same
    };
    const Case cases[] = {
        {{{800, 600, 32, 60}}, {0, 1, 0, 0, 0}, "Open", 2, 800, 600, 1000.0 / 60},
        {{{800, 600, 32, 60}}, {0, 1, 0, 0, 0}, "Cancel", 3, 800, 600, 1000.0 / 60},  // the screen is reopened too
        // Without 800 x 600 in 32 bits nothing is chosen: 640 x 480 in 16 bits.
        {{{1024, 768, 24, 60}}, {1, 1, 1, 1, 1}, "Open", 2, 640, 480, 1000.0 / 60},
        {{}, {1, 1, 1, 1, 1}, "Cancel", 3, 640, 480, 1000.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        hl::set_display_modes(c.modes);
        ModalScript script;
        script.click(inside<orbel::Button>(c.button));
        EXPECT_EQ(orbel::screen_mode_requester("Screen mode", "", c.offers), c.choice);
        EXPECT_EQ(kit::screen_width(), c.width);
        EXPECT_EQ(kit::screen_height(), c.height);
        EXPECT_NEAR(flip_wait_ms(), c.flip_ms, 0.01);
        orbel::gui_start(1, 1);
    }
}

}  // namespace
}  // namespace orbel_test
