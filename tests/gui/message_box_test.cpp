// The modal message box: size, layout, answers and its hold on window activation.
#include <functional>
#include <stdexcept>

#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Fixture for a call that blocks: message_box runs its own frame loop and returns when answered,
// so a test has to act from inside that loop. run() hooks the flip and hands the box and a frame
// number to the test's callback, and answer_with() supplies a ready-made callback that clicks a
// button.
class MessageBoxes : public GuiTest {
protected:
    // Runs a message box; `during` is called after each of its frames with the box and the frame
    // number (from 1). A box still open after 100 frames ends the test.
    int run(const std::string& text, int set, int icon_kind,
            std::function<void(orbel::Window& box, int frame)> during) {
        int frames = 0;
        hl::on_flip([&](int) {
            ++frames;
            if (frames > 100) throw std::runtime_error("the message box was never answered");
            // The box is taken to be the last entry of the window list, where the topmost window
            // stands.
            during(*orbel::toolkit().window_list.snapshot().back(), frames);
        });
        const int result = orbel::message_box("Question", text, set, icon_kind);
        hl::on_flip(nullptr);
        return result;
    }

    // The kind is compared before the cast, which makes the static cast valid. The result is null
    // when no button has that caption, so callers check it.
    static std::shared_ptr<orbel::Button> button_of(orbel::Window& box, const std::string& caption) {
        for (const auto& child : box.children.snapshot())
            if (child->kind_code() == orbel::kind::button && child->text == caption)
                return std::static_pointer_cast<orbel::Button>(child);
        return nullptr;
    }

    // Presses on the captioned button in frame 1 and releases in frame 2.
    static std::function<void(orbel::Window&, int)> answer_with(const std::string& caption) {
        // The caption is captured by value because the callback outlives this call. Press and
        // release fall in different frames, so the box sees the button held before it is let go.
        // Callers that want to wait pass a smaller number: frame - 3 presses in frame 4 and
        // releases in frame 5.
        return [caption](orbel::Window& box, int frame) {
            const auto button = button_of(box, caption);
            ASSERT_TRUE(button) << caption;
            if (frame == 1) {
                hl::move_pointer(button->screen_x + 5, button->screen_y + 5);
                hl::press_button(1);
            }
            if (frame == 2) hl::release_button(1);
        };
    }
};

TEST_F(MessageBoxes, WidthAndHeightFollowTheText) {
    // The built-in font makes the widths predictable: at 8 pixels a character, 25 characters are
    // 200 pixels and give a box of 300. Short texts get a fixed 220 instead, so 7 characters end
    // up in a wider box than 10. A "|" starts a new line, which adds one line height.
    kit::set_font(nullptr);
    const int char_width = kit::text_width("x");
    const int line = kit::text_height();
    ASSERT_EQ(char_width, 8);
    struct Case {
        std::string text;
        int width, height;
    };
    const Case cases[] = {
        {std::string(7, 'x'), 220, line + 100},  // 56 pixels: the narrow box
        {std::string(10, 'x'), 180, line + 100}, // 80 pixels: text + 100
        {std::string(25, 'x'), 300, line + 100},
        {"one|two|three", 220, 3 * line + 100},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0, x = 0, y = 0;
        // Sizes are copied out during the run, as the box is no longer there to ask once run() has
        // returned.
        const int result = run(c.text, orbel::buttons::ok, 0, [&](orbel::Window& box, int frame) {
            width = box.width;
            // The box's own height leaves out the title bar, so it is added to get the full
            // height.
            height = box.height + box.title_height;
            x = box.x;
            y = box.y;
            answer_with("Ok")(box, frame);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        // The box is centred on 400, 300: a width of 300 puts its left edge at 250.
        EXPECT_EQ(x, 400 - c.width / 2);
        EXPECT_EQ(y, 300 - c.height / 2);
    }
}

TEST_F(MessageBoxes, ButtonLayoutPerSet) {
    struct Case {
        int set;
        std::vector<std::pair<std::string, int>> buttons;  // caption, x
    };
    // Positions are for the 220-pixel box. A lone button is centred, 110 - 31 = 79; in the larger
    // sets the outer ones keep 10 pixels from the edges, as 147 + 63 = 210.
    const Case cases[] = {
        {orbel::buttons::ok, {{"Ok", 110 - 31}}},
        {orbel::buttons::yes_no, {{"Yes", 10}, {"No", 147}}},
        {orbel::buttons::yes_no_cancel, {{"Yes", 10}, {"No", 79}, {"Cancel", 147}}},
    };
    for (const Case& c : cases) {
        run("short", c.set, orbel::icon::ask, [&](orbel::Window& box, int frame) {
            // The layout is checked once, in the first frame, before the click that ends the box.
            if (frame == 1) {
                for (const auto& [caption, x] : c.buttons) {
                    const auto button = button_of(box, caption);
                    ASSERT_TRUE(button) << caption;
                    EXPECT_EQ(button->width, 63);
                    EXPECT_EQ(button->x, x) << caption;
                    // A button's y counts from the client area, which starts 21 pixels below the
                    // window's top. That turns 55 above the full height into 34 above the bottom
                    // edge on screen.
                    EXPECT_EQ(button->y, box.height + box.title_height - 55);
                    // The button's top sits 34 pixels above the window's bottom edge.
                    EXPECT_EQ(box.y + box.height + box.title_height - button->screen_y, 34);
                }
            }
            answer_with(c.buttons.front().first)(box, frame);
        });
    }
}

TEST_F(MessageBoxes, AnswersAndTheirValues) {
    struct Case {
        int set;
        const char* caption;
        int result;
    };
    // Answers are numbered from the left, so "No" is 2 with or without a Cancel button.
    const Case cases[] = {
        {orbel::buttons::ok, "Ok", 1},     {orbel::buttons::yes_no, "Yes", 1},
        {orbel::buttons::yes_no, "No", 2}, {orbel::buttons::yes_no_cancel, "Cancel", 3},
        {orbel::buttons::yes_no_cancel, "No", 2},
        {7, "Ok", 1},  // an unknown set still gets a button to close it
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("Really?", c.set, orbel::icon::warning, answer_with(c.caption)), c.result) << c.caption;
}

TEST_F(MessageBoxes, ReturnsOnlyAfterTheFrameOfTheCompletedClick) {
    int frames = 0;
    run("Wait", orbel::buttons::ok, 0, [&](orbel::Window& box, int frame) {
        frames = frame;
        if (frame == 1) {
            const auto ok = button_of(box, "Ok");
            hl::move_pointer(ok->screen_x + 5, ok->screen_y + 5);
            hl::press_button(1);
        }
        if (frame == 4) hl::release_button(1);
    });
    // The button is held from frame 1 to frame 4, and the box takes one more frame to act on the
    // release, which makes 5.
    EXPECT_EQ(frames, 5);
}

TEST_F(MessageBoxes, HoldsActivationPlaysItsAlertAndUsesTheApplicationsActions) {
    // The fixture has already started the toolkit, so it is stopped and started again to pass in
    // the application's own actions. The windows are created after that.
    orbel::gui_stop();
    int backdrops = 0, waits = 0;
    orbel::gui_start(1, 1, {[&] { ++backdrops; }, [&] { ++waits; }});
    const auto other = orbel::Window::create("Other", 10, 10, 150, 100, 0, 0, 0, 20);
    const auto other_button = orbel::Button::create(other, "Other", 10, 10, 60);
    frame();

    // Holds on to the sound after the box is gone, so that its plays can still be counted.
    kit::SoundRef alert;
    int activation_during = -1;
    const int result = run("Sure?", orbel::buttons::yes_no, orbel::icon::alert, [&](orbel::Window& box, int frame) {
        alert = box.sound;
        activation_during = orbel::toolkit().activation_enabled;
        // The click on the other window takes frames 1 and 2 and is judged in frame 3; the real
        // answer starts in frame 4.
        if (frame == 1) {  // a click on the other window
            hl::move_pointer(other_button->screen_x + 5, other_button->screen_y + 5);
            hl::press_button(1);
        }
        if (frame == 2) hl::release_button(1);
        if (frame == 3) {
            EXPECT_EQ(other->disabled, 1);
            EXPECT_EQ(other_button->state, orbel::button_state::normal);
        }
        if (frame >= 4) answer_with("No")(box, frame - 3);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(activation_during, 0);
    EXPECT_EQ(orbel::toolkit().activation_enabled, 1);
    EXPECT_EQ(plays_of(alert), 1);
    // Press in frame 4, release in frame 5 and the closing frame make six, and each action runs
    // once per frame.
    EXPECT_EQ(backdrops, 6);
    EXPECT_EQ(waits, 6);
    // The box is gone and no window is active until the next click.
    EXPECT_EQ(orbel::toolkit().window_list.snapshot().back(), other);
    EXPECT_EQ(other->disabled, 1);
}

TEST_F(MessageBoxes, ACloseRequestGoesToTheApplicationWhileTheBoxWaits) {
    orbel::gui_stop();
    int close_calls = 0;
    // The third action handles close requests; the first two are left empty here.
    orbel::gui_start(1, 1, {nullptr, nullptr, [&] { ++close_calls; }});
    const int result = run("Leave?", orbel::buttons::ok, orbel::icon::ask, [&](orbel::Window& box, int frame) {
        if (frame == 2) hl::request_close();
        if (frame >= 4) answer_with("Ok")(box, frame - 3);  // this application chose to stay
    });
    EXPECT_EQ(result, 1);
    // The box lasts six frames and the request is raised after the second, leaving frames 3 to 6.
    EXPECT_EQ(close_calls, 4);  // every frame from the request on, until the answer
}

}  // namespace
}  // namespace orbel_test
