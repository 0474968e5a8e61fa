// The list box: selection and separators, scrolling by bar, wheel and keys, case-insensitive
// look-ups, and drawing only the visible rows.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Fixture giving each test a fresh window with an empty list made for ten rows. The tests fill the
// list, drive it with simulated pointer, wheel and keys, then read the list's own fields or the
// texts drawn in the current frame. Two ways of counting meet here: items[] starts at 0, while
// selected_index, the visible rows and the scroll value start at 1.
class Lists : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Lists", 100, 50, 400, 500, 0, 0, 0, 20);
        list = orbel::ListBox::create(window, 10, 10, 200, 10);
        frame();
    }
    static int line() { return orbel::fonts().line_height; }
    // The middle of the n-th visible row (from 1).
    int row_y(int n) const { return list->screen_y + (n - 1) * line() + line() / 2; }
    int row_x() const { return list->screen_x + 40; }
    // Numbering starts again at 1 on each call, so a test that refills the list calls clear()
    // first to avoid duplicate texts.
    void fill(int count) {
        for (int i = 1; i <= count; ++i) list->add_item("Item " + std::to_string(i));
    }
    // The item texts drawn in the current frame, top to bottom.
    std::vector<std::string> drawn_items() const {
        // Items are told from window titles and other captions by their text alone, so a test that
        // relies on this has to give its items the "Item" prefix.
        std::vector<std::string> found;
        for (const auto& call : texts())
            if (call.text.starts_with("Item") || call.text == "[]") found.push_back(call.text);
        return found;
    }

    orbel::WindowRef window;
    std::shared_ptr<orbel::ListBox> list;
};

TEST_F(Lists, SizeIsRaisedToTheMinimum) {
    // A request of 40 pixels by 2 rows is too small both ways and comes out as 49 pixels by five
    // lines plus one pixel. The fixture's list asked for 200 and has 184; the 16 pixels taken off
    // leave room for the vertical bar, which starts one pixel past the list at 185.
    const auto small = orbel::ListBox::create(window, 0, 0, 40, 2);
    EXPECT_EQ(small->width, 49);
    EXPECT_EQ(small->height, 5 * line() + 1);
    EXPECT_EQ(list->width, 184);
    EXPECT_EQ(list->v_bar->x, 185);
    EXPECT_EQ(list->h_bar->y, list->height + 1);
    EXPECT_EQ(list->down_arrow->y, list->height - 15);
}

TEST_F(Lists, ClickAndDragSelectTheItemUnderThePointerButNotSeparators) {
    list->add_item("Item 1");
    list->add_item("[]");
    list->add_item("Item 3", orbel::skin_picture("Icon_Folder"));
    frame();
    EXPECT_EQ(list->items[1].separator, 1);
    EXPECT_NE(list->items[2].icon, list->items[0].icon);

    // Row 3 is items[2], yet selected_index reads 3 because it counts from 1.
    click_at(row_x(), row_y(3));
    EXPECT_EQ(list->selected_text, "Item 3");
    EXPECT_EQ(list->selected_index, 3);
    EXPECT_EQ(plays_of(list->sound), 1);

    click_at(row_x(), row_y(2));  // the separator: nothing selected, the old text stays
    // The flag on the old item is cleared although selected_index still names it, so the two can
    // disagree after a click on a separator.
    EXPECT_EQ(list->items[2].selected, 0);
    EXPECT_EQ(list->selected_index, 3);

    // With the button held, the selection follows the pointer: moving from row 3 to row 1 sets the
    // new flag and clears the old one.
    press_at(row_x(), row_y(3));
    move_to(row_x(), row_y(1));
    EXPECT_EQ(list->selected_index, 1);
    EXPECT_EQ(list->items[0].selected, 1);
    EXPECT_EQ(list->items[2].selected, 0);
    release();

    // A press outside the list dragged into it selects nothing.
    press_at(row_x(), list->screen_y + list->height + 60);
    move_to(row_x(), row_y(3));
    EXPECT_EQ(list->selected_index, 1);
    release();
}

TEST_F(Lists, ScrollBarRangeWheelAndArrows) {
    fill(30);
    frame();
    EXPECT_EQ(list->v_bar->min_value, 1.0f);
    // The scroll value is the number of the first visible row, so it stops where the last page
    // begins: 30 items + 1 - 10 visible rows = 21.
    EXPECT_EQ(list->v_bar->max_value, 21.0f);
    EXPECT_GE(list->v_bar->knob_size, 10);
    EXPECT_EQ(drawn_items().front(), "Item 1");

    hl::move_pointer(row_x(), row_y(5));
    hl::scroll(-1);  // one notch down
    frame(2);
    EXPECT_EQ(list->v_bar->value, 2.0f);
    EXPECT_EQ(drawn_items().front(), "Item 2");
    hl::scroll(1);
    frame();
    EXPECT_EQ(list->v_bar->value, 1.0f);

    press_at(list->down_arrow->screen_x + 7, list->down_arrow->screen_y + 7);
    frame(2);
    release();
    // A lower bound, because an arrow held over several frames may scroll by more than one row.
    EXPECT_GE(list->v_bar->value, 2.0f);

    // Adding an item scrolls back to the first row.
    list->add_item("Item 31");
    frame(2);
    EXPECT_EQ(list->v_bar->value, 1.0f);
    EXPECT_EQ(drawn_items().front(), "Item 1");
}

TEST_F(Lists, SelectTextAndRemoveItemIgnoreCase) {
    fill(3);
    list->add_item("[]");
    list->select_text("ITEM 2");
    EXPECT_EQ(list->selected_text, "Item 2");
    EXPECT_EQ(list->items[1].selected, 1);
    EXPECT_EQ(list->selected_index, 0);  // select_text leaves the index alone
    // The text matches an item, but that item is a separator and must stay unselected.
    list->select_text("[]");
    EXPECT_EQ(list->items[3].selected, 0);

    EXPECT_EQ(list->remove_item("item 2"), 1);
    EXPECT_EQ(list->item_count, 3);
    // Later items close the gap: "Item 3" moves from items[2] to items[1], and the separator still
    // counts towards item_count.
    EXPECT_EQ(list->items[1].text, "Item 3");
    EXPECT_EQ(list->remove_item("item 2"), 0);

    list->clear();
    EXPECT_EQ(list->item_count, 0);
    EXPECT_EQ(list->selected_text, "");
    EXPECT_EQ(list->widest_item, 0);
}

TEST_F(Lists, KeysMoveTheSelectionOfTheListClickedLast) {
    fill(25);
    // Item 5 is turned into a separator in place, keeping its icon, so that the first key step has
    // something to skip.
    list->items[4] = {"[]", list->items[4].icon, 1, 0};
    frame();
    hl::tap_key(kit::vk::down);  // not clicked yet: the key is not for the list
    frame();
    EXPECT_EQ(list->selected_index, 0);

    click_at(row_x(), row_y(4));
    ASSERT_EQ(list->selected_index, 4);
    // Each step starts from the result of the one before, so their order matters. The list scrolls
    // just far enough to show the selection: page down goes from 4 to 14, which becomes the last
    // of ten rows, so the first is 14 - 10 + 1 = 5. Page up goes from 25 to 15, just above first
    // row 16, so 15 itself becomes the first.
    const struct {
        int key, index, first_row;
    } steps[] = {
        {kit::vk::down, 6, 1},  // over the separator
        {kit::vk::up, 4, 1},
        {kit::vk::page_down, 14, 5},
        {kit::vk::end, 25, 16},
        {kit::vk::page_up, 15, 15},
        {kit::vk::home, 1, 1},
    };
    for (const auto& step : steps) {
        hl::tap_key(step.key);
        frame(2);
        EXPECT_EQ(list->selected_index, step.index) << "key " << step.key;
        EXPECT_EQ(list->v_bar->value, float(step.first_row)) << "key " << step.key;
    }

    // A press elsewhere takes the keys away.
    click_at(700, 500);
    hl::tap_key(kit::vk::down);
    frame();
    EXPECT_EQ(list->selected_index, 1);
}

TEST_F(Lists, ItsTintReachesTheBarsAndArrows) {
    list->set_tint(10, 200, 30);
    frame(2);
    // The parts have different types, and a braced list needs a single one, hence the casts to the
    // common base.
    for (const orbel::Gadget* part : {static_cast<orbel::Gadget*>(list->h_bar.get()), static_cast<orbel::Gadget*>(list->v_bar.get()),
                                      static_cast<orbel::Gadget*>(list->up_arrow.get()),
                                      static_cast<orbel::Gadget*>(list->right_arrow.get())})
        EXPECT_EQ(part->color, list->color);
    // Checks the draw call as well as the field, so a tint that is stored but not used for drawing
    // fails here.
    const auto arrow = calls_of(list->up_arrow->normal_picture);
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_EQ(arrow[0].state.g, 200);
}

TEST_F(Lists, TheHorizontalBarScrollsOnlyWhatIsWiderThanTheList) {
    // Horizontal scrolling is measured by where the first item's icon is drawn; -1 means it was
    // not drawn in this frame.
    const auto first_icon_x = [&] {
        for (const auto& call : hl::current_frame_calls())
            if (call.op == hl::DrawOp::image && call.image == list->items[0].icon.get()) return call.x;
        return -1.0f;
    };
    const auto hold_right_arrow = [&] {
        press_at(list->right_arrow->screen_x + 7, list->right_arrow->screen_y + 7);
        frame(20);
        release();
        frame();
    };
    fill(3);
    frame(2);
    const float resting_x = first_icon_x();
    hold_right_arrow();
    EXPECT_EQ(list->h_bar->value, 0.0f) << "every item fits: nothing to scroll";
    EXPECT_EQ(first_icon_x(), resting_x);

    list->add_item("Item with a text far wider than the list area, so that it must be scrolled to be read");
    frame(2);
    // Read after the wide item is added, so the comparison covers just the movement caused by the
    // arrow.
    const float knob_before = list->h_bar->knob_pos;
    hold_right_arrow();
    EXPECT_GT(list->h_bar->value, 0.0f);
    // The limit is the overhang of the widest item plus 32 pixels: an item 600 wide in the
    // 184-pixel list could scroll by up to 448.
    EXPECT_LE(list->h_bar->value, float(list->widest_item - list->width + 32));
    EXPECT_LT(first_icon_x(), resting_x);
    EXPECT_GT(list->h_bar->knob_pos, knob_before) << "the knob follows the scroll";
}

TEST_F(Lists, AfterClearTheKeysStartFromTheTopAgain) {
    fill(5);
    frame();
    // The click has to come first, because the list ignores keys until it has been clicked.
    click_at(row_x(), row_y(2));  // the list takes the keys
    for (int key : {kit::vk::up, kit::vk::page_up}) {
        list->clear();
        fill(30);
        // Leaves a high selection behind for clear() to forget. If 30 survived, Up or Page Up
        // would start from a row that the refilled list of five does not have.
        list->select_index(30);
        list->clear();
        fill(5);
        frame();
        hl::tap_key(key);
        frame(2);
        EXPECT_EQ(list->selected_index, 1) << "key " << key;
    }
}

TEST_F(Lists, NoInputWhileDisabledInactiveUnderAPopupOrWhileAWindowIsDragged) {
    fill(30);
    frame();
    auto blocks = input_blocks(*list, window);
    // A window being dragged: locked windows leave the flag alone, so it stays up between frames.
    blocks.push_back({"window dragged", [this](bool on) {
                          orbel::toolkit().desktop->locked = on;
                          window->locked = on;
                          orbel::toolkit().window_dragged = on;
                      }});
    for (const auto& [how, block] : blocks) {
        SCOPED_TRACE(how);
        // Every round starts from the same state, so a change let through by one block cannot hide
        // in the next. Setting the bar's value by hand goes together with clearing knob_valid, as
        // in the long-list test.
        list->select_index(1);
        list->v_bar->value = 1;
        list->v_bar->knob_valid = 0;
        block(true);
        frame();
        // Three kinds of input are tried under each block: a click that would select row 3, a
        // wheel notch, and a held arrow that would move the bar off 1.
        click_at(row_x(), row_y(3));
        EXPECT_EQ(list->selected_index, 1);
        hl::move_pointer(row_x(), row_y(3));
        hl::scroll(-1);
        frame(2);
        press_at(list->down_arrow->screen_x + 7, list->down_arrow->screen_y + 7);
        frame(3);
        release();
        EXPECT_EQ(list->v_bar->value, 1.0f);
        block(false);
        frame();
    }
}

TEST_F(Lists, OnlyTheVisibleRowsOfALongListAreDrawn) {
    fill(10000);
    frame();
    EXPECT_EQ(list->v_bar->max_value, float(10000 + 1 - list->visible_rows()));
    // One row more than fits is allowed, which leaves room for a partly visible row at the edge.
    EXPECT_LE(drawn_items().size(), std::size_t(list->visible_rows() + 1));
    list->v_bar->value = 5000;
    list->v_bar->knob_valid = 0;
    frame();
    EXPECT_EQ(drawn_items().front(), "Item 5000");
    // Clicks must take the scroll position into account: with 5000 as the first row, the second
    // visible row is item 5001.
    click_at(row_x(), row_y(2));
    EXPECT_EQ(list->selected_text, "Item 5001");
}

}  // namespace
}  // namespace orbel_test
