// The tab panel: tab sizes, switching pages by pressing a tab, and gadgets placed on its pages.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

class Tabs : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Tabs", 100, 100, 400, 300, 0, 0, 0, 20);
        panel = orbel::TabPanel::create(window, "Video|Audio|Keys", 10, 10, 300, 200);
        frame();
    }
    // The middle of the n-th tab (from 1).
    int tab_x(int n) const { return panel->screen_x + (n - 1) * panel->tab_width() + panel->tab_width() / 2; }
    int tab_y() const { return panel->screen_y + panel->tab_height / 2; }

    orbel::WindowRef window;
    std::shared_ptr<orbel::TabPanel> panel;
};

TEST_F(Tabs, TabsShareTheWidthAndNarrowOnesKeepOnePixelOfMiddle) {
    EXPECT_EQ(panel->page_count, 3);
    EXPECT_EQ(panel->tab_height, 24);
    EXPECT_EQ(panel->tab_end_width, 8);
    EXPECT_EQ(panel->tab_middle_width, 84.0f);
    EXPECT_EQ(panel->tab_width(), 100);
    const auto narrow = orbel::TabPanel::create(window, "1|2|3|4|5|6|7|8", 0, 0, 100, 100);
    EXPECT_EQ(narrow->page_count, 8);
    EXPECT_EQ(narrow->tab_middle_width, 1.0f);
}

TEST_F(Tabs, PressingATabShowsItsPageOnlyWhenThePressBeganInside) {
    EXPECT_EQ(panel->current_page, 1);
    EXPECT_EQ(panel->current_title, "Video");
    click_at(tab_x(2), tab_y());
    frame();
    EXPECT_EQ(panel->current_page, 2);
    EXPECT_EQ(panel->current_title, "Audio");
    EXPECT_EQ(plays_of(panel->sound), 1);

    // Pressed beside the tabs and dragged onto one: no switch.
    press_at(tab_x(1), panel->screen_y + 100);
    move_to(tab_x(1), tab_y());
    release();
    EXPECT_EQ(panel->current_page, 2);
    // Pressed on a tab and dragged onto another: the first one's page stays.
    press_at(tab_x(3), tab_y());
    move_to(tab_x(1), tab_y());
    release();
    EXPECT_EQ(panel->current_page, 3);

    panel->disabled = 1;
    click_at(tab_x(1), tab_y());
    EXPECT_EQ(panel->current_page, 3);
}

TEST_F(Tabs, GadgetsShowOnlyOnTheirPage) {
    const auto video = orbel::Button::create(window, "Video", 5, 5, 80);
    const auto audio = orbel::Button::create(window, "Audio", 100, 5, 80);
    const auto lost = orbel::Button::create(window, "Lost", 5, 40, 80);
    orbel::place_on_tab(*video, panel, "VIDEO");  // titles compare ignoring case
    orbel::place_on_tab(*audio, panel, "Audio");
    orbel::place_on_tab(*lost, panel, "Nowhere");
    EXPECT_EQ(video->tab_page, 1);
    EXPECT_EQ(audio->tab_page, 2);
    EXPECT_EQ(lost->tab_page, 0);
    EXPECT_EQ(orbel::tab_page_index(*panel, "keys"), 3);
    // Placed relative to the panel's body, below the tabs and their border.
    EXPECT_EQ(video->x, 15);
    EXPECT_EQ(video->y, 10 + 24 + 5 + 5);
    // Buttons share their skin pictures: a button shows where its left end is drawn.
    const auto shown = [](const orbel::Button& b) {
        const auto calls = calls_of(b.pieces[0].left);
        return std::ranges::any_of(calls, [&](const auto& c) { return c.x == b.screen_x && c.y == b.screen_y; });
    };

    frame();
    EXPECT_TRUE(shown(*video));
    EXPECT_FALSE(shown(*audio));
    EXPECT_FALSE(shown(*lost));

    audio->hidden = 0;  // the page decides, not the application
    click_at(tab_x(2), tab_y());
    frame();
    EXPECT_FALSE(shown(*video));
    EXPECT_TRUE(shown(*audio));
    EXPECT_FALSE(shown(*lost));

    // Page gadgets follow the panel's disabled flag and vanish with the panel.
    panel->disabled = 1;
    frame();
    EXPECT_EQ(audio->disabled, 1);
    panel->free();
    frame();
    EXPECT_FALSE(window->children.contains(audio.get()));
}

}  // namespace
}  // namespace orbel_test
