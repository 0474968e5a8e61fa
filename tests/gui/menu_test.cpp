// The menu bar: titles, choosing by press-drag-release and by clicks, items that choose nothing,
// sub-menus, check marks, the modal lock and the top limit of windows.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Fixture with a File and a View menu in the bar, and a sub-menu hanging on File's "Recent".
// File's five items cover the cases the tests need: 1 and 5 can be chosen, 2 is a separator, 3 is
// disabled and 4 opens the sub-menu. Tests move the pointer by title and item positions, then read
// state, chosen and the global menu_open flag.
class Menus : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        file = orbel::Menu::create("File");
        view = orbel::Menu::create("View");
        for (const char* item : {"Open", "[]", "Locked", "Recent", "Quit"}) file->add_item(item);
        // Written in capitals on purpose: the look-up ignores case. The loop above must have added
        // the items before they can be disabled or given a sub-menu by name.
        file->set_item_disabled("LOCKED", 1);
        recent = orbel::Menu::create_submenu(*file, "Recent");
        recent->add_item("First");
        recent->add_item("Second");
        view->add_item("Grid", orbel::skin_picture("Icon_Screen"));
        frame();
    }
    static int line() { return orbel::fonts().line_height; }
    static int title_x(const orbel::Menu& m) { return m.x + m.title_width / 2; }
    static int title_y() { return line() / 2; }
    // The middle of the n-th item (from 1) of an open menu.
    static int item_y(const orbel::Menu& m, int n) { return m.y + line() + 2 + (n - 1) * line() + line() / 2; }
    static int item_x(const orbel::Menu& m) { return m.x + 30; }

    // A failed ASSERT leaves just this helper, not the calling test, which then goes on with the
    // menu closed.
    void open_file_by_click() {
        click_at(title_x(*file), title_y());
        ASSERT_EQ(file->state, 1);
        ASSERT_EQ(orbel::toolkit().menu_open, 1);
    }

    std::shared_ptr<orbel::Menu> file, view, recent;
};

TEST_F(Menus, TitlesSitSideBySideAndTheBarExists) {
    EXPECT_EQ(file->x, 5);
    // View starts exactly where File's title ends, 5 being the left margin of the bar.
    EXPECT_EQ(view->x, file->title_width + 5);
    EXPECT_EQ(file->title_width, kit::text_width("File") + 10);
    EXPECT_EQ(file->drop_height, 5 * line() + 2);
    EXPECT_EQ(file->drop_width, orbel::menu_text_width(file->items));
    EXPECT_EQ(recent->style, orbel::menu_style::submenu);
    EXPECT_EQ(file->items[3].has_submenu, 1);
    EXPECT_EQ(orbel::toolkit().keep_below_menu_bar, 1);
    EXPECT_TRUE(drawn(orbel::toolkit().menu_bar_picture));
}

TEST_F(Menus, PressDragReleaseChoosesAndCloses) {
    // The menu opens on the press, not on the release, which is what lets one drag both open it
    // and choose.
    press_at(title_x(*file), title_y());
    EXPECT_EQ(file->state, 1);
    move_to(item_x(*file), item_y(*file, 5));
    EXPECT_EQ(file->items[4].highlighted, 1);
    release();
    EXPECT_EQ(file->chosen, "Quit");
    EXPECT_EQ(file->state, 0);
    EXPECT_EQ(orbel::toolkit().menu_open, 0);
}

TEST_F(Menus, ReleaseOnTheTitleKeepsItOpenForAClickOnAnItem) {
    open_file_by_click();
    // Idle frames with no button held show that the menu stays open by itself.
    frame(3);
    EXPECT_EQ(file->state, 1);
    click_at(item_x(*file), item_y(*file, 1));
    EXPECT_EQ(file->chosen, "Open");
    EXPECT_EQ(file->state, 0);
}

TEST_F(Menus, SeparatorsDisabledItemsAndSubMenuItemsChooseNothing) {
    open_file_by_click();
    // The menu must stay open after each of these clicks, which is also why the loop can go on
    // without opening it again.
    for (int n : {2, 3, 4}) {
        click_at(item_x(*file), item_y(*file, n));
        EXPECT_EQ(file->chosen, "") << "item " << n;
        EXPECT_EQ(file->state, 1) << "item " << n;
    }
}

TEST_F(Menus, AReleaseAwayFromTheMenusClosesWithoutAChoice) {
    open_file_by_click();
    click_at(600, 400);
    EXPECT_EQ(file->state, 0);
    EXPECT_EQ(orbel::toolkit().menu_open, 0);
    EXPECT_EQ(file->chosen, "");
}

TEST_F(Menus, SubMenuOpensBesideItsItemAndChooses) {
    open_file_by_click();
    move_to(item_x(*file), item_y(*file, 4));
    frame();
    // The sub-menu is drawn beside the highlighted item.
    EXPECT_EQ(recent->x, file->x - 5 + file->drop_width + 25);
    // Looks for the sub-menu's first text among the drawn calls, so it tests what is on screen
    // rather than the state field.
    const auto shows_first = [] {
        for (const auto& call : texts())
            if (call.text == "First") return true;
        return false;
    };
    EXPECT_TRUE(shows_first());
    // The pointer goes straight from the parent's item into the sub-menu, which must stay open on
    // the way.
    move_to(recent->x + 30, item_y(*recent, 2));
    EXPECT_EQ(recent->items[1].highlighted, 1);
    click_at(recent->x + 30, item_y(*recent, 2));
    // A choice is recorded in the menu that owns the item, so the parent's chosen stays empty,
    // though the whole chain closes.
    EXPECT_EQ(recent->chosen, "Second");
    EXPECT_EQ(file->chosen, "");
    EXPECT_EQ(orbel::toolkit().menu_open, 0);

    // Back on another item of the parent, the sub-menu closes.
    open_file_by_click();
    move_to(item_x(*file), item_y(*file, 4));
    frame();
    move_to(item_x(*file), item_y(*file, 1));
    frame();
    EXPECT_FALSE(shows_first());
}

TEST_F(Menus, RemovingTheItemOfAnOpenSubMenuClosesIt) {
    open_file_by_click();
    move_to(item_x(*file), item_y(*file, 4));
    frame();
    move_to(recent->x + 30, item_y(*recent, 2));
    ASSERT_EQ(recent->state, 1);

    EXPECT_EQ(file->remove_item("Recent"), 1);
    // The sub-menu's state is checked after another frame, once the menus have run without its
    // parent item.
    frame();
    EXPECT_EQ(recent->state, 0);
    for (const auto& call : texts()) EXPECT_NE(call.text, "First");
}

TEST_F(Menus, CheckMarksAndIconsAreDrawn) {
    EXPECT_EQ(file->set_item_checked("open", 1), 1);
    // The return value tells whether the mark was set: 1 for a plain item, 0 for one with a
    // sub-menu or a name that is not found.
    EXPECT_EQ(file->set_item_checked("Recent", 1), 0);  // it has a sub-menu
    EXPECT_EQ(file->items[3].checked, 0);
    EXPECT_EQ(file->set_item_checked("Missing", 1), 0);
    open_file_by_click();
    EXPECT_TRUE(drawn(file->items[0].check_mark));
    bool shifted = false;
    // Looks for the "Open" text 36 pixels in from the menu's edge, its place when a check mark
    // stands before it.
    for (const auto& call : texts()) shifted = shifted || (call.text == "Open" && call.x == file->x + 36);
    EXPECT_TRUE(shifted);
    EXPECT_TRUE(drawn(file->arrow_icon));  // the sub-menu mark

    // Closes File with a click on empty space before View is opened.
    click_at(600, 400);
    click_at(title_x(*view), title_y());
    EXPECT_TRUE(drawn(view->items[0].icon));
}

TEST_F(Menus, RemoveAndDisableFindTheFirstItemIgnoringCase) {
    EXPECT_EQ(file->remove_item("QUIT"), 1);
    EXPECT_EQ(file->items.size(), 4u);
    // The drop-down shrinks by one line with the removed item.
    EXPECT_EQ(file->drop_height, 4 * line() + 2);
    EXPECT_EQ(file->remove_item("Quit"), 0);
    EXPECT_EQ(file->set_item_disabled("nothing", 1), 0);
}

TEST_F(Menus, NoMenuOpensWhileActivationIsDisabled) {
    // The message box clears this same flag while it waits, so this is also what keeps menus shut
    // behind a modal box.
    orbel::toolkit().activation_enabled = 0;
    click_at(title_x(*file), title_y());
    EXPECT_EQ(file->state, 0);
    EXPECT_EQ(orbel::toolkit().menu_open, 0);
}

TEST_F(Menus, GadgetsUnderAnOpenMenuDoNotReact) {
    const auto window = orbel::Window::create("Below", 0, 30, 400, 300, 0, 0, 0, 20);
    // The button is 200 wide from the window's left edge, so the open File menu's column at item_x
    // lies over it.
    const auto button = orbel::Button::create(window, "Under", 0, 40, 200);
    frame();
    open_file_by_click();
    press_at(item_x(*file), button->screen_y + 5);
    EXPECT_EQ(button->state, orbel::button_state::normal);
    release();
    EXPECT_EQ(button->clicked(), 0);
}

TEST_F(Menus, TheBarKeepsFramedWindowsLowButLeavesTheDesktopAlone) {
    const auto window = orbel::Window::create("High", 100, 5, 300, 200, 0, 0, 0, 20);
    const auto on_desktop = orbel::Button::create(nullptr, "Desk", 300, 300, 80);
    // Parks the pointer away from the window, so that the check below can tell whether the push
    // down to y = 20 dragged it along.
    hl::move_pointer(600, 500);
    frame();
    EXPECT_EQ(window->y, 20);
    EXPECT_EQ(kit::mouse_y(), 500);  // not dragging: the pointer stays where it is
    EXPECT_EQ(orbel::toolkit().desktop->y, 0);
    EXPECT_EQ(on_desktop->screen_y, 300 + 21);  // where the desktop's client area always begins

    // Dragging the title bar up stops at the limit.
    press_at(200, 30);
    move_to(200, 25);
    move_to(200, 2);
    move_to(200, 2);
    EXPECT_EQ(window->y, 20);
    release();
}

}  // namespace
}  // namespace orbel_test
