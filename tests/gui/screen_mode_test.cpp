// The screen-mode requester: its mode list from the modes that exist, the texts and the choices.
#include "gui_fixture.h"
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

}  // namespace
}  // namespace orbel_test
