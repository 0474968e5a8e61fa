// Windows: activation and stacking, dragging, minimise, lock, close, freeing, and the child pass.
#include <functional>
#include <utility>

#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Tests of the window list and of what a frame does to it. The toolkit is global state, so a
// window opened by a test stays in the list until it is freed or the toolkit is stopped. The input
// helpers run frames themselves: a press shows its effect without a separate frame() call, which
// is why the number of frames matters in these tests.
class Windows : public GuiTest {
protected:
    // A copy of the window list in stacking order: the desktop first, the topmost window last.
    static std::vector<orbel::WindowRef> stack() { return orbel::toolkit().window_list.snapshot(); }
};

// The three flags before the last argument of create() ask for the lock, minimise and close
// buttons, in that order.
TEST_F(Windows, GeometryAndTitleButtons) {
    const auto w = orbel::Window::create("Geometry", 50, 60, 300, 100, 1, 1, 1, 20);
    frame();
    // The title bar takes 20 of the 100 pixels asked for, and the body starts 21 below the
    // window's y. That puts the buttons' screen_y of 61 above the body's 81.
    EXPECT_EQ(w->height, 80);
    EXPECT_EQ(w->screen_y, 60 + 21);
    // Buttons on the right sit in slots 20 pixels apart, counted from the right edge: 278 for
    // close, 258 for minimise.
    EXPECT_EQ(w->close_button->x, 300 - 22);
    EXPECT_EQ(w->minimise_button->x, 300 - 42);
    EXPECT_EQ(w->lock_button->x, 5);
    EXPECT_EQ(w->close_button->screen_y, 61);  // inside the title bar
    EXPECT_EQ(w->close_button->tooltip, "Close");
    EXPECT_EQ(w->cap_width, 15);
    // The middle of the title bar fills what the two caps leave: 300 - 2 * 15 = 270.
    EXPECT_EQ(kit::image_width(w->title_active_middle), 270);

    const auto only_minimise = orbel::Window::create("M", 0, 0, 200, 100, 0, 1, 0, 20);
    // With no close button, minimise moves into the slot nearest the edge.
    EXPECT_EQ(only_minimise->minimise_button->x, 200 - 22);
    EXPECT_EQ(only_minimise->close_button, nullptr);
}

// A press on an inactive window only records its handle in activate_request. The next frame acts
// on the request, restacks the list and lets the gadget under the held button see the press.
TEST_F(Windows, NewestIsActiveAndAClickRaisesALowerWindowOneFrameLater) {
    const auto desktop = orbel::toolkit().desktop;
    const auto lower = orbel::Window::create("Lower", 50, 50, 200, 150, 0, 0, 0, 20);
    const auto upper = orbel::Window::create("Upper", 400, 50, 200, 150, 0, 0, 0, 20);
    EXPECT_EQ(stack(), (std::vector<orbel::WindowRef>{desktop, lower, upper}));
    EXPECT_EQ(lower->disabled, 1);
    EXPECT_EQ(upper->disabled, 0);
    const auto button = orbel::Button::create(lower, "B", 10, 10, 100);
    frame();

    press_at(button->screen_x + 5, button->screen_y + 5);
    EXPECT_EQ(button->state, orbel::button_state::normal);  // its window is still inactive
    EXPECT_EQ(orbel::toolkit().activate_request, lower->handle);
    EXPECT_EQ(stack().back(), upper);
    frame();  // held on: the window activates at the start of its update, the button takes the press
    EXPECT_EQ(lower->disabled, 0);
    EXPECT_EQ(upper->disabled, 1);
    EXPECT_EQ(stack(), (std::vector<orbel::WindowRef>{desktop, upper, lower}));
    EXPECT_EQ(button->state, orbel::button_state::pressed);
    release();
    EXPECT_EQ(button->clicked(), 1);

    // Bare desktop activates the desktop, which stays first in the list.
    click_at(700, 500);
    // The click has only made the request; this frame carries it out. The desktop then is active
    // yet still first, so the last window in the list is not necessarily the active one.
    frame();
    EXPECT_EQ(desktop->disabled, 0);
    EXPECT_EQ(lower->disabled, 1);
    EXPECT_EQ(stack().front(), desktop);
}

// A click leaves an activation request for the window it lands on, even one that is already
// active. That request must not lift the opener above a window shown later in the same frame.
TEST_F(Windows, AWindowOpenedByAClickStaysOnTopAndActive) {
    const auto opener = orbel::Window::create("Opener", 50, 50, 200, 150, 0, 0, 0, 20);
    const auto create = orbel::Button::create(opener, "Create", 10, 10, 100);
    const auto show = orbel::Button::create(opener, "Show", 10, 50, 100);
    const auto shown = orbel::Window::create("Shown", 300, 300, 200, 150, 0, 0, 0, 20);
    shown->hidden = 1;
    // `shown` was created last and so took the activation. The opener has to be active again, or
    // the press would go into raising it instead of into its button.
    opener->activate();
    frame();

    // Made in the frame of the click, as an application does after polling `clicked`.
    click_at(create->screen_x + 5, create->screen_y + 5);
    ASSERT_EQ(create->clicked(), 1);
    const auto created = orbel::Window::create("Created", 400, 50, 200, 150, 0, 0, 0, 20);
    // One frame to act on whatever the click left pending, and another to see that the order
    // holds.
    frame(2);
    EXPECT_EQ(stack().back(), created);
    EXPECT_EQ(created->disabled, 0);
    EXPECT_EQ(opener->disabled, 1);

    // A hidden window shown and activated in the frame of a click likewise.
    opener->activate();
    frame();
    click_at(show->screen_x + 5, show->screen_y + 5);
    ASSERT_EQ(show->clicked(), 1);
    shown->hidden = 0;
    shown->activate();
    frame(2);
    EXPECT_EQ(stack().back(), shown);
    EXPECT_EQ(shown->disabled, 0);
    EXPECT_EQ(opener->disabled, 1);
}

// mouse_free is 0 while a gadget holds the press. Each case takes the gadget out of play before
// the release, and a title bar drag must still work afterwards.
TEST_F(Windows, APressLostWithItsGadgetNoLongerBlocksDragging) {
    // Each entry pairs a name for the failure trace with a way to lose the press. The last one
    // leaves the button alone and deactivates its window instead.
    const std::pair<const char*, std::function<void(orbel::Button&)>> losses[] = {
        {"hidden", [](orbel::Button& b) { b.hidden = 1; }},
        {"disabled", [](orbel::Button& b) { b.disabled = 1; }},
        {"freed", [](orbel::Button& b) { b.free(); }},
        {"window deactivated", [](orbel::Button&) { orbel::toolkit().desktop->activate(); }},
    };
    for (const auto& [how, lose] : losses) {
        SCOPED_TRACE(how);
        const auto w = orbel::Window::create("Drag", 100, 100, 300, 200, 0, 0, 0, 20);
        const auto button = orbel::Button::create(w, "Hold", 10, 10, 100);
        frame();
        press_at(button->screen_x + 5, button->screen_y + 5);
        ASSERT_EQ(orbel::toolkit().mouse_free, 0);
        lose(*button);
        // A frame with the mouse button still down, so that the loss is met before the release.
        frame();
        release();
        // Needed for the case that activated the desktop: a drag is not armed on the press frame
        // of an inactive window.
        w->activate();
        frame();
        press_at(200, 110);
        move_to(230, 140);
        move_to(240, 150);
        // The pointer went from 200 to 240, so the window goes from 100 to 140.
        EXPECT_EQ(w->x, 140);
        release();
        // Frees this round's window so that the next one, at the same place, starts without it.
        w->free();
        frame();
    }
}

// The windows overlap from 150 to 300 both ways. `b` was created later and lies above `a`, so it
// gets the request although it is active already.
TEST_F(Windows, TopmostWindowUnderThePointerWins) {
    const auto a = orbel::Window::create("A", 100, 100, 200, 200, 0, 0, 0, 20);
    const auto b = orbel::Window::create("B", 150, 150, 200, 200, 0, 0, 0, 20);
    frame();
    click_at(200, 200);  // on both
    EXPECT_EQ(orbel::toolkit().activate_request, b->handle);
}

TEST_F(Windows, DragsOnlyFromTheTitleBar) {
    const auto w = orbel::Window::create("Drag", 100, 100, 300, 200, 1, 1, 1, 20);
    frame();
    press_at(200, 110);  // the title bar between the lock and minimise buttons
    move_to(250, 150);
    move_to(260, 170);
    // The pointer moved by 60 both ways, from (200, 110) to (260, 170), and the window follows
    // from (100, 100) to (160, 160).
    EXPECT_EQ(w->x, 160);
    EXPECT_EQ(w->y, 160);
    release();
    move_to(300, 300);
    EXPECT_EQ(w->x, 160);

    // A press on the body, then moving over the title bar, does not drag.
    press_at(200, 250);
    // The window is at y 160 now, so 165 is on its title bar while the press at 250 was on the
    // body. Where the press began decides, not where the pointer is.
    move_to(200, 165);
    move_to(230, 180);
    release();
    EXPECT_EQ(w->x, 160);
    EXPECT_EQ(w->y, 160);

    // Nor does a press on a title button.
    press_at(w->close_button->screen_x + 5, w->close_button->screen_y + 5);
    move_to(w->close_button->screen_x + 5, w->close_button->screen_y + 50);
    // A drag would have carried the window 45 pixels down, to 205.
    EXPECT_EQ(w->y, 160);
    release();
}

TEST_F(Windows, ClickOnAnInactiveCaptionActivatesWithoutDraggingAtFirst) {
    const auto w = orbel::Window::create("Caption", 100, 100, 300, 200, 0, 0, 0, 20);
    orbel::Window::create("Other", 500, 400, 100, 100, 0, 0, 0, 20);
    frame();
    press_at(250, 110);
    move_to(260, 110);  // activated at the start of this frame; the drag is armed at its end
    EXPECT_EQ(w->disabled, 0);
    EXPECT_EQ(w->x, 100);
    move_to(280, 110);
    // Only movement after arming counts: from 260 to 280 is 20, so x becomes 120. The 10 pixels
    // moved before that are not made up.
    EXPECT_EQ(w->x, 120);
    release();
}

TEST_F(Windows, LockedWindowDoesNotMoveButStillActivates) {
    const auto w = orbel::Window::create("Locked", 100, 100, 300, 200, 1, 0, 0, 20);
    frame();
    click_at(w->lock_button->screen_x + 5, w->lock_button->screen_y + 5);
    frame();  // the title buttons' clicks are acted on a frame later
    EXPECT_EQ(w->locked, 1);
    // Opening another window deactivates the locked one, so the press below has an activation to
    // cause.
    orbel::Window::create("Other", 500, 400, 100, 100, 0, 0, 0, 20);
    press_at(250, 110);
    move_to(300, 200);
    move_to(320, 220);
    release();
    // An unlocked window would have followed the second move by 20 pixels, as in the caption test
    // above.
    EXPECT_EQ(w->x, 100);
    EXPECT_EQ(w->y, 100);
    EXPECT_EQ(w->disabled, 0);
}

TEST_F(Windows, MinimiseKeepsTheTitleBarAndHidesTheBody) {
    const auto w = orbel::Window::create("Mini", 100, 100, 300, 200, 1, 1, 1, 20);
    const auto button = orbel::Button::create(w, "Body", 10, 100, 100);
    frame();
    click_at(w->minimise_button->screen_x + 5, w->minimise_button->screen_y + 5);
    frame(2);
    EXPECT_EQ(w->minimised, 1);
    EXPECT_EQ(button->hidden, 1);
    EXPECT_FALSE(drawn(w->body_image));
    EXPECT_TRUE(drawn(w->title_active_middle));
    EXPECT_TRUE(drawn(w->close_button->normal_picture));
    EXPECT_TRUE(drawn(w->lock_button->normal_picture));
    bool caption = false;
    for (const auto& call : texts()) caption = caption || call.text == "Mini";
    EXPECT_TRUE(caption);

    // Only the title bar takes clicks now.
    orbel::Window::create("Other", 500, 400, 100, 100, 0, 0, 0, 20);
    // This point is inside the full 300 by 200 window but below its title bar, and the other
    // window does not reach it.
    click_at(200, 200);
    EXPECT_NE(orbel::toolkit().activate_request, w->handle);
    click_at(200, 110);
    EXPECT_EQ(orbel::toolkit().activate_request, w->handle);
}

TEST_F(Windows, CloseButtonFreesTheWindowAndItsGadgets) {
    const auto w = orbel::Window::create("Close", 100, 100, 300, 200, 0, 0, 1, 20);
    const auto button = orbel::Button::create(w, "Gone", 10, 10, 100);
    frame();
    click_at(w->close_button->screen_x + 5, w->close_button->screen_y + 5);
    frame();
    EXPECT_FALSE(orbel::toolkit().window_list.contains(w.get()));
    // The test's own references keep the window and button alive, so their fields can still be
    // read after the toolkit has dropped them.
    EXPECT_EQ(button->freed, 1);
    EXPECT_FALSE(drawn(w->body_image));
    // No other window becomes active by itself.
    EXPECT_EQ(orbel::toolkit().desktop->disabled, 1);
}

// Freeing only marks a gadget. It stays in the children until the next pass, so a list being
// walked does not lose an entry midway.
TEST_F(Windows, GadgetFreedDuringTheChildPassIsDroppedSafely) {
    const auto w = orbel::Window::create("Free", 100, 100, 300, 200, 0, 0, 0, 20);
    const auto first = orbel::Label::create(w, "first", 10, 10, 1, orbel::scheme().white);
    const auto second = orbel::Label::create(w, "second", 10, 30, 1, orbel::scheme().white);
    // A countdown that frees the first label while the tooltip pass walks the same children.
    const auto tip = orbel::Button::create(w, "Tip", 10, 60, 100);
    // A countdown of 0 that is due the first time it is checked, and frees its victim from inside
    // the pass.
    struct FreeOnExpiry : orbel::Countdown {
        std::shared_ptr<orbel::Gadget> victim;
        FreeOnExpiry() : Countdown(0) {}
        void on_expire() override {
            if (victim) victim->free();
        }
    };
    const auto countdown = std::make_shared<FreeOnExpiry>();
    // `second` is the one freed; `first` has to survive.
    countdown->victim = second;
    tip->tooltip = "tip";
    frame();
    move_to(tip->screen_x + 5, tip->screen_y + 5);
    // Set once the pointer is already on the button, because the tooltip pass has to reach this
    // timer.
    tip->tooltip_timer = countdown;  // expires in the next pass
    frame();
    EXPECT_EQ(second->freed, 1);
    EXPECT_TRUE(w->children.contains(second.get()));
    frame();
    EXPECT_FALSE(w->children.contains(second.get()));
    EXPECT_TRUE(w->children.contains(first.get()));
}

TEST_F(Windows, HiddenWindowNeitherDrawsNorTakesClicks) {
    const auto w = orbel::Window::create("Hidden", 100, 100, 300, 200, 0, 0, 0, 20);
    const auto label = orbel::Label::create(w, "inside", 10, 10, 1, orbel::scheme().white);
    // The click would hit the body if the window were visible, as it is the newest one.
    w->hidden = 1;
    click_at(200, 200);
    EXPECT_FALSE(drawn(w->body_image));
    for (const auto& call : texts()) EXPECT_NE(call.text, "inside");
    EXPECT_NE(orbel::toolkit().activate_request, w->handle);
}

TEST_F(Windows, ChildrenOnATabPageFollowThePanel) {
    // A stand-in for a tab panel: what the child pass asks of one.
    struct Panel : orbel::Gadget {
        int page = 1;
        int kind_code() const override { return orbel::kind::tab_panel; }
        int shown_page() const override { return page; }
        // Empty because the child pass only needs the page, the kind and the flags of this panel.
        void run_frame(orbel::Gadget&, int, int) override {}
    };
    const auto w = orbel::Window::create("Tabs", 100, 100, 300, 200, 0, 0, 0, 20);
    const auto panel = std::make_shared<Panel>();
    w->add_child(panel);
    const auto on_two = orbel::Label::create(w, "page two", 10, 10, 1, orbel::scheme().white);
    // Set directly here, without going through place_on_tab.
    on_two->tab_owner = panel;
    on_two->tab_page = 2;
    frame();
    // The label belongs to page 2 while the panel shows page 1. The pass itself sets `hidden`, so
    // a value set by the application is overwritten.
    EXPECT_EQ(on_two->hidden, 1);
    panel->page = 2;
    panel->disabled = 1;
    frame();
    EXPECT_EQ(on_two->hidden, 0);
    EXPECT_EQ(on_two->disabled, 1);
    panel->free();
    frame();
    // Freeing the panel takes the gadgets on its pages with it.
    EXPECT_FALSE(w->children.contains(on_two.get()));
}

TEST_F(Windows, ARestartKeepsTheApplicationsHooks) {
    int backdrops = 0;
    orbel::gui_stop();
    orbel::gui_start(1, 1, {[&] { ++backdrops; }, nullptr, nullptr});
    orbel::gui_stop();
    // No hooks are passed this time, so the one from the previous start has to survive both the
    // stop and the start.
    orbel::gui_start(1, 1);
    ASSERT_TRUE(orbel::toolkit().hooks.draw_backdrop);
    orbel::toolkit().hooks.draw_backdrop();
    // Exactly 1: only the direct call counts, as no frame has run since the hook was installed.
    EXPECT_EQ(backdrops, 1);
}

TEST_F(Windows, StopAndStartLeaveOnlyTheNewDesktop) {
    orbel::Window::create("A", 10, 10, 100, 100, 0, 0, 1, 20);
    orbel::Window::create("B", 10, 10, 100, 100, 0, 0, 1, 20);
    orbel::gui_stop();
    // Stopping removes the desktop as well; the next start makes a new one.
    EXPECT_TRUE(orbel::toolkit().window_list.empty());
    orbel::gui_start(1, 1);
    const auto windows = stack();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], orbel::toolkit().desktop);
    EXPECT_EQ(windows[0]->style, 10);
}

}  // namespace
}  // namespace orbel_test
