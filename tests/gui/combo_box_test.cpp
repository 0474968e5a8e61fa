// The combo box: opening, choosing on release, closing, and the toolkit ignoring the mouse
// elsewhere while a list is open.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Drives a five-entry combo box with simulated mouse input and checks both its own state and the
// toolkit-wide popup_open flag that an open list sets. SetUp builds the window and box and draws a
// frame before each test, so positions and drawn calls exist when the test starts. The coordinate
// helpers work from the box's current geometry on each call. Tests open the list with a click on
// the box, act on it, and then read the gadget's fields or the calls of the current frame.
class Combos : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Combos", 100, 100, 400, 300, 0, 0, 0, 20);
        combo = orbel::ComboBox::create(window, 10, 10, 200);
        for (const char* entry : {"Red", "Green", "Blue", "Cyan"}) combo->add_item(entry);
        combo->add_item("Screen", orbel::skin_picture("Icon_Screen"));
        frame();
    }
    int line() const { return orbel::fonts().line_height; }
    int box_x() const { return combo->screen_x + 30; }
    int box_y() const { return combo->screen_y + combo->height / 2; }
    // The middle of the n-th entry (from 1) of the open list.
    int entry_y(int n) const { return combo->screen_y + combo->height + 1 + (n - 1) * line() + line() / 2; }

    orbel::WindowRef window;
    std::shared_ptr<orbel::ComboBox> combo;
};

TEST_F(Combos, SizeFollowsTheTextFont) {
    EXPECT_EQ(combo->height, line() + 2);
    // The 200 given to create() covers the whole control, and width leaves out a part as wide as
    // the box is high. With a line height of 14, height is 16 and width 184.
    EXPECT_EQ(combo->width, 200 - combo->height);
    EXPECT_EQ(combo->item_count, 5);
    EXPECT_EQ(orbel::popup_height(*combo), 5 * line());
}

TEST_F(Combos, ClickOpensAndAClickOnAnEntryChoosesIt) {
    click_at(box_x(), box_y());
    EXPECT_EQ(combo->state, 1);
    EXPECT_EQ(orbel::toolkit().popup_open, 1);
    EXPECT_EQ(plays_of(combo->sound), 1);
    EXPECT_TRUE(drawn(combo->bar_normal));  // the list is drawn

    // Entries count from 1 here but from 0 in items, so entry_y(3) points at items[2], two and a
    // half lines below the top of the list.
    press_at(box_x(), entry_y(3));
    EXPECT_EQ(combo->selected_text, "");  // chosen on the release only
    EXPECT_EQ(combo->items[2].item_state, orbel::combo_item_state::under_pointer);
    release();
    EXPECT_EQ(combo->selected_text, "Blue");
    EXPECT_EQ(combo->selected_icon, combo->items[2].icon);
    EXPECT_EQ(combo->state, 0);
    EXPECT_EQ(orbel::toolkit().popup_open, 0);
    frame();
    bool shown = false;
    // The list is closed in this frame, so the text has to come from the box itself.
    for (const auto& call : texts()) shown = shown || call.text == "Blue";
    EXPECT_TRUE(shown);
    EXPECT_FALSE(drawn(combo->bar_normal));
}

TEST_F(Combos, PressOnTheBoxDragAndReleaseOnAnEntryChooses) {
    press_at(box_x(), box_y());
    // One held press covers both steps: it opens the list on the box and chooses the fifth entry
    // where it is released.
    move_to(box_x(), entry_y(5));
    release();
    EXPECT_EQ(combo->selected_text, "Screen");
    EXPECT_NE(combo->selected_icon, combo->items[0].icon);  // an icon of its own
    EXPECT_EQ(combo->state, 0);
}

TEST_F(Combos, RightClickOrALeftClickElsewhereClosesWithoutAChoice) {
    click_at(box_x(), box_y());
    // The window spans 100 to 500 across and 100 to 400 down, so this point lies outside it. A
    // frame runs between press and release so that the toolkit sees the button down.
    hl::move_pointer(600, 500);
    hl::press_button(2);
    frame();
    hl::release_button(2);
    EXPECT_EQ(orbel::toolkit().popup_open, 0);
    EXPECT_EQ(combo->state, 0);

    click_at(box_x(), box_y());
    click_at(box_x() + 250, box_y());
    EXPECT_EQ(orbel::toolkit().popup_open, 0);
    EXPECT_EQ(combo->selected_text, "");
}

TEST_F(Combos, NothingElseReactsWhileTheListIsOpen) {
    const auto button = orbel::Button::create(window, "Under", 10, 60, 100);
    const auto other_combo = orbel::ComboBox::create(window, 250, 10, 120);
    other_combo->add_item("One");
    const auto other = orbel::Window::create("Other", 550, 100, 200, 200, 0, 0, 0, 20);
    // Other was created last. The combo's window is made active again because a box in an inactive
    // window does not open.
    window->activate();
    frame();
    click_at(box_x(), box_y());
    ASSERT_EQ(orbel::toolkit().popup_open, 1);

    // The button lies under the open list: pressing there reaches only the list.
    press_at(button->screen_x + 10, button->screen_y + 5);
    EXPECT_EQ(button->state, orbel::button_state::normal);
    EXPECT_EQ(orbel::toolkit().pressed_gadget, 0);
    hl::release_button(1);
    hl::move_pointer(600, 600);
    frame();

    click_at(box_x(), box_y());
    click_at(other_combo->screen_x + 20, other_combo->screen_y + 5);
    EXPECT_EQ(other_combo->state, 0);  // the click closed the first list instead
    EXPECT_EQ(combo->state, 0);

    click_at(box_x(), box_y());
    // This point is inside Other, which spans 550 to 750 across and 100 to 300 down.
    click_at(600, 150);
    frame();
    EXPECT_EQ(other->disabled, 1);  // the other window was not activated
}

TEST_F(Combos, SelectTextIgnoresCaseAndAnEmptyBoxNeverOpens) {
    combo->select_text("GREEN", 1);
    EXPECT_EQ(combo->selected_text, "Green");
    EXPECT_EQ(combo->items[1].item_state, orbel::combo_item_state::chosen);
    // A text that matches no entry leaves the earlier choice and its mark in place.
    combo->select_text("Purple", 1);
    EXPECT_EQ(combo->selected_text, "Green");
    EXPECT_EQ(combo->items[1].item_state, orbel::combo_item_state::chosen);

    combo->clear();
    EXPECT_EQ(combo->selected_text, "");
    click_at(box_x(), box_y());
    EXPECT_EQ(orbel::toolkit().popup_open, 0);
}

TEST_F(Combos, ADisabledBoxOrOneInAnInactiveWindowDoesNotOpen) {
    const auto blocks = input_blocks(*combo, window);
    // The braced list holds copies of the first two blocks and lives as long as the loop, so the
    // references stay valid.
    for (const auto& [how, block] : {blocks[0], blocks[1]}) {
        SCOPED_TRACE(how);
        block(true);
        frame();
        click_at(box_x(), box_y());
        EXPECT_EQ(combo->state, 0);
        EXPECT_EQ(orbel::toolkit().popup_open, 0);
        block(false);
        frame();
    }
}

TEST_F(Combos, FreeingABoxWhoseListIsOpenGivesTheMouseBack) {
    const auto button = orbel::Button::create(window, "After", 250, 200, 100);
    frame();
    click_at(box_x(), box_y());
    ASSERT_EQ(orbel::toolkit().popup_open, 1);
    combo->free();
    frame();
    // The flag belongs to the toolkit, not the box. If it stayed set after free(), the click on
    // the button below would be ignored.
    EXPECT_EQ(orbel::toolkit().popup_open, 0);
    EXPECT_EQ(orbel::toolkit().combo_list.size(), 0u);
    click_at(button->screen_x + 10, button->screen_y + 5);
    EXPECT_EQ(button->clicked(), 1);
}

TEST_F(Combos, TheOpenListIsDrawnAboveLaterWindowsWithAShadow) {
    orbel::Window::create("Above", 100, 120, 300, 200, 0, 0, 0, 20);
    window->activate();
    frame();
    click_at(box_x(), box_y());
    frame();
    const auto& calls = hl::current_frame_calls();
    std::size_t last_window = 0, first_bar = 0, shadow = 0;
    // Later calls paint over earlier ones, so indexes give the stacking order. last_window and
    // shadow keep the last match and first_bar the first, with 0 meaning not found.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        for (const auto& w : orbel::toolkit().window_list.snapshot())
            if (w->body_image && calls[i].image == w->body_image.get()) last_window = i;
        if (!first_bar && calls[i].image == combo->bar_normal.get()) first_bar = i;
        if (calls[i].op == hl::DrawOp::rect && calls[i].x == combo->screen_x + 2 && calls[i].state.r == 0) shadow = i;
    }
    ASSERT_GT(first_bar, 0u);
    EXPECT_GT(first_bar, last_window);
    EXPECT_GT(first_bar, shadow);
    EXPECT_GT(shadow, last_window);
    EXPECT_FLOAT_EQ(calls[shadow].state.alpha, 0.5f);
}

}  // namespace
}  // namespace orbel_test
