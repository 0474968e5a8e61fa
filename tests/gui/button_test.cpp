// The button kinds: click rules, sounds, flags, tooltips and strip animation.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

using orbel::button_state::clicked;
using orbel::button_state::hover;
using orbel::button_state::normal;
using orbel::button_state::pressed;

class Buttons : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Buttons", 100, 100, 400, 300, 0, 0, 0, 20);
        button = orbel::Button::create(window, "Press", 10, 10, 100);
        frame();  // positions are known after the first frame
    }
    int cx() const { return button->screen_x + button->width / 2; }
    int cy() const { return button->screen_y + button->height / 2; }

    orbel::WindowRef window;
    std::shared_ptr<orbel::Button> button;
};

TEST_F(Buttons, TakesTheSkinHeightAndAMinimumWidth) {
    EXPECT_EQ(button->height, 23);
    EXPECT_EQ(button->end_width, 15);
    EXPECT_EQ(button->screen_x, 110);
    EXPECT_EQ(button->screen_y, 131);  // the client area starts 21 pixels below the window's top
    EXPECT_EQ(orbel::Button::create(window, "", 0, 0, 20)->width, 35);
}

// One decode and one texture per skin piece: the ends are shared by every button, the stretched
// middle by the buttons of the same width.
TEST_F(Buttons, ButtonsShareTheirSkinPictures) {
    const auto same = orbel::Button::create(window, "Same", 10, 60, button->width);
    const auto wider = orbel::Button::create(window, "Wider", 10, 90, button->width + 10);
    for (int look = 0; look < 3; ++look) {
        SCOPED_TRACE(look);
        EXPECT_EQ(same->pieces[look].left, button->pieces[look].left);
        EXPECT_EQ(same->pieces[look].middle, button->pieces[look].middle);
        EXPECT_EQ(wider->pieces[look].right, button->pieces[look].right);
        EXPECT_NE(wider->pieces[look].middle, button->pieces[look].middle);
        EXPECT_EQ(kit::image_width(wider->pieces[look].middle), kit::image_width(button->pieces[look].middle) + 10);
    }
    EXPECT_NE(button->pieces[0].left, button->pieces[1].left);
}

TEST_F(Buttons, StatesOfAClickAndClickedReportsOnce) {
    move_to(cx(), cy());
    EXPECT_EQ(button->state, hover);
    EXPECT_TRUE(drawn(button->pieces[hover].middle));
    press_at(cx(), cy());
    EXPECT_EQ(button->pressed(), 1);
    EXPECT_TRUE(drawn(button->pieces[pressed].left));
    EXPECT_EQ(orbel::toolkit().pressed_gadget, button->handle);
    EXPECT_EQ(orbel::toolkit().mouse_free, 0);
    release();
    EXPECT_EQ(button->state, clicked);
    EXPECT_FALSE(drawn(button->pieces[normal].left));  // nothing drawn in the frame of the click
    EXPECT_EQ(orbel::toolkit().mouse_free, 1);
    EXPECT_EQ(button->clicked(), 1);
    EXPECT_EQ(button->clicked(), 0);
}

TEST_F(Buttons, AClickNotPolledInItsFrameIsLost) {
    click_at(cx(), cy());
    frame();
    EXPECT_EQ(button->clicked(), 0);
}

TEST_F(Buttons, PressesThatDoNotBeginAndEndOnTheButtonNeverClick) {
    // Dragged off before the release.
    press_at(cx(), cy());
    move_to(cx() + 200, cy());
    EXPECT_EQ(button->pressed(), 0);
    release();
    EXPECT_EQ(button->clicked(), 0);
    EXPECT_EQ(orbel::toolkit().mouse_free, 1);

    // Pressed outside and dragged onto it: never state 2 and no click, even though the button
    // was the last one to hold a press.
    click_at(cx(), cy());
    ASSERT_EQ(button->clicked(), 1);
    press_at(button->screen_x + button->width, cy());  // the hover edge, outside the press rectangle
    EXPECT_EQ(button->state, hover);
    move_to(cx(), cy());
    EXPECT_EQ(button->state, hover);
    release();
    EXPECT_EQ(button->clicked(), 0);
}

TEST_F(Buttons, DisabledAndHiddenButtonsIgnoreTheMouse) {
    button->disabled = 1;
    move_to(cx(), cy());
    const auto pieces = calls_of(button->pieces[normal].left);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FLOAT_EQ(pieces[0].state.alpha, 0.5f);
    click_at(cx(), cy());
    EXPECT_EQ(button->state, normal);

    button->disabled = 0;
    button->hidden = 1;
    click_at(cx(), cy());
    EXPECT_EQ(button->clicked(), 0);
    EXPECT_FALSE(drawn(button->pieces[normal].left));
    for (const auto& call : texts()) EXPECT_NE(call.text, "Press");  // its caption is hidden too
}

TEST_F(Buttons, InactiveWindowOrOpenPopupBlocksInput) {
    const auto other = orbel::Window::create("Other", 600, 400, 100, 100, 0, 0, 0, 20);  // now active
    frame();
    click_at(cx(), cy());  // activates the window; the button still saw an inactive container
    EXPECT_EQ(button->clicked(), 0);
    click_at(cx(), cy());
    EXPECT_EQ(button->clicked(), 1);

    for (int* flag : {&orbel::toolkit().popup_open, &orbel::toolkit().menu_open}) {
        *flag = 1;
        move_to(cx(), cy());
        EXPECT_EQ(button->state, normal);
        EXPECT_TRUE(drawn(button->pieces[normal].left));
        click_at(cx(), cy());
        EXPECT_EQ(button->clicked(), 0);
        *flag = 0;
    }
}

TEST_F(Buttons, ClickSoundOncePerPress) {
    press_at(cx(), cy());
    frame(3);
    release();
    EXPECT_EQ(plays_of(button->sound), 1);
    click_at(cx(), cy());
    EXPECT_EQ(plays_of(button->sound), 2);
}

TEST_F(Buttons, NoClickSoundWithSoundsOff) {
    orbel::gui_stop();
    start(1, 0);
    const auto quiet = orbel::Button::create(nullptr, "Quiet", 10, 10, 100);
    click_at(20, 40);  // activates the desktop
    click_at(20, 40);
    EXPECT_EQ(quiet->clicked(), 1);
    EXPECT_EQ(plays_of(quiet->sound), 0);
}

TEST_F(Buttons, FreedButtonDisappearsInTheNextFrame) {
    button->free();
    EXPECT_TRUE(window->children.contains(button.get()));
    frame();
    EXPECT_FALSE(window->children.contains(button.get()));
    click_at(cx(), cy());
    EXPECT_EQ(button->clicked(), 0);
}

TEST_F(Buttons, TooltipAfterRestingAndPushedInsideTheScreen) {
    button->tooltip = "A rather long help text";
    frame();  // the delay starts while the pointer is off the button
    move_to(cx(), cy());
    const auto tooltip_drawn = [] {
        for (const auto& call : texts())
            if (call.text == "A rather long help text") return true;
        return false;
    };
    frame(450 / frame_ms - 1);
    EXPECT_FALSE(tooltip_drawn());
    frame(2);
    EXPECT_TRUE(tooltip_drawn());

    // Near the bottom-right corner the box sits flush with the screen's edges.
    button->x = 800 - 100 - window->x - 20;
    window->y = 600 - 30 - 21 - button->y;
    window->height = 100;
    frame();
    move_to(button->screen_x + 80, button->screen_y + 20);
    frame(450 / frame_ms + 2);
    ASSERT_TRUE(tooltip_drawn());
    const auto& calls = hl::current_frame_calls();
    const auto box = std::find_if(calls.begin(), calls.end(), [](const hl::DrawCall& c) {
        return c.op == hl::DrawOp::rect && c.state.r == 41 && c.state.g == 41 && c.state.b == 74;
    });
    ASSERT_NE(box, calls.end());
    EXPECT_EQ(box->x + box->w, 800.0f);
    EXPECT_EQ(box->y + box->h, 600.0f);
}

TEST_F(Buttons, HidingEndsHoverAndTooltip) {
    button->tooltip = "Help";
    frame();
    move_to(cx(), cy());
    frame(450 / frame_ms + 2);
    const auto tooltip_drawn = [] {
        const auto drawn_texts = texts();
        return std::any_of(drawn_texts.begin(), drawn_texts.end(), [](const hl::DrawCall& c) { return c.text == "Help"; });
    };
    ASSERT_TRUE(tooltip_drawn());
    button->hidden = 1;
    frame();
    EXPECT_EQ(button->state, normal);
    EXPECT_FALSE(tooltip_drawn());
    frame(450 / frame_ms + 2);  // the pointer rests where the button was
    EXPECT_FALSE(tooltip_drawn());
}

TEST_F(Buttons, ImageAndColourButtonsClickLikeButtons) {
    const auto image = orbel::ImageButton::create(window, "Img", 10, 60, 40, 30, orbel::skin_picture("Arrow_Up_hi"),
                                                  orbel::skin_picture("Arrow_Up_un"),
                                                  orbel::skin_picture("Arrow_Up_se"), 1);
    const auto colour = orbel::ColorButton::create(window, 10, 100, 40, 30, orbel::Rgb::create(9, 8, 7));
    frame();
    for (orbel::ButtonBase* b : {static_cast<orbel::ButtonBase*>(image.get()), static_cast<orbel::ButtonBase*>(colour.get())}) {
        press_at(b->screen_x + 5, b->screen_y + 5);
        EXPECT_EQ(b->pressed(), 1);
        release();
        EXPECT_EQ(b->clicked(), 1);
    }
    // The colour button keeps its press in a register of its own.
    EXPECT_EQ(orbel::toolkit().color_pressed, colour->handle);
    EXPECT_EQ(orbel::toolkit().pressed_gadget, image->handle);
    // A pressed image button shows its sunken picture.
    press_at(image->screen_x + 5, image->screen_y + 5);
    EXPECT_TRUE(drawn(image->pressed_picture));
    EXPECT_EQ(kit::read_pixel(*kit::lock_image(image->pressed_picture), 0, 0), 0xFF4D4D4Du);
    release();
}

TEST_F(Buttons, StripAnimationModes) {
    const auto strip = orbel::StripButton::create(window, orbel::skin_picture("Tab_middle_un"),
                                                  orbel::skin_picture("Tab_middle_un"),
                                                  orbel::skin_picture("Tab_middle_un"), 10, 60, 32, 24, 0, 4, 100,
                                                  1, kit::blend_alpha);
    struct Case {
        int mode;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {orbel::anim::ping_pong, {0, 0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
        {orbel::anim::play_once, {0, 1, 2, 3, 3, 3}},
        {orbel::anim::loop, {0, 1, 2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        strip->animation = orbel::FrameAnimation{};
        strip->animation.frame_count = 4;
        strip->animation.frame_ms = 100;
        strip->animation.anim_mode = c.mode;
        hl::advance_ms(1);  // past the zero-length first delay
        // One frame per period: each shows the current frame, then steps once.
        std::vector<int> shown;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            frame();
            const auto calls = calls_of(strip->normal_strip);
            ASSERT_EQ(calls.size(), 1u);
            shown.push_back(calls[0].frame);
            hl::advance_ms(101);  // just past the period
        }
        EXPECT_EQ(shown, c.frames) << "mode " << c.mode;
    }
}

}  // namespace
}  // namespace orbel_test
