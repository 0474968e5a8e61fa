// Spinners: steps and their bounds, typed numbers, held arrows, the wheel and refused input.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

// The shared spinner starts at 9 with step 3, range 0 to 10 and whole values. Tests change its
// public fields or its field's text, and a frame then carries the text into the value.
class Spinners : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Spinners", 50, 50, 500, 300, 0, 0, 0, 20);
        spinner = orbel::Spinner::create(window, "Count", 100, 10, 6, 9, 3, 0, 10, 1);
        frame();
    }
    orbel::WindowRef window;
    std::shared_ptr<orbel::Spinner> spinner;
};

TEST_F(Spinners, PartsAndLayout) {
    EXPECT_EQ(spinner->kind_code(), 120);
    EXPECT_EQ(spinner->width, spinner->field->width);
    EXPECT_EQ(spinner->height, orbel::fonts().line_height);
    // The spinner's width covers the field alone; the arrows sit just outside it.
    EXPECT_EQ(spinner->up_button->x, spinner->width + 1);
    EXPECT_EQ(spinner->down_button->y, spinner->height / 2 + 1);
    EXPECT_EQ(spinner->field->text, "9");
    EXPECT_EQ(spinner->field->max_length, 255);
    bool caption = false;
    for (const auto& call : texts()) caption = caption || (call.text == "Count" && call.x < spinner->screen_x - 5);
    EXPECT_TRUE(caption);
}

// Unlike a slider's, a spinner's step clamps at once: 9 + 3 gives 10 before any frame runs.
TEST_F(Spinners, StepsStopAtTheBounds) {
    spinner->increase();
    EXPECT_FLOAT_EQ(spinner->value, 10);  // not 12
    EXPECT_EQ(spinner->field->text, "10");
    // The frame turns this text into the value 1, so the step down reaches -2 and is clamped to 0.
    spinner->field->text = "1";
    frame();
    spinner->decrease();
    EXPECT_FLOAT_EQ(spinner->value, 0);
}

TEST_F(Spinners, ShownValuesAndTypedNumbers) {
    // In whole mode only the shown text is truncated at first: "2.9" leaves the value 2.9 but
    // shows "2". Clamping applies to the value, so "50" gives 10 and "-2.9" gives 0. Text that is
    // no number reads as 0, and fractional mode shows eight decimals.
    const struct {
        int whole;
        const char* typed;
        float value;
        const char* shown;
    } cases[] = {
        {1, "2.9", 2.9f, "2"},     {1, "-2.9", 0, "0"},       {1, "50", 10, "10"},
        {0, "1.5", 1.5f, "1.50000000"}, {0, "abc", 0, "0.00000000"}, {1, "7", 7, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        spinner->whole_values = c.whole;
        spinner->field->text = c.typed;
        frame();
        EXPECT_FLOAT_EQ(spinner->value, c.value);
        EXPECT_EQ(spinner->field->text, c.shown);
    }
    // The truncated whole value is read back on the next frame.
    spinner->whole_values = 1;
    spinner->field->text = "2.9";
    frame(2);
    EXPECT_FLOAT_EQ(spinner->value, 2);

    // Typed into the field: clamped and reformatted once editing ends.
    const auto negative = orbel::Spinner::create(window, "", 100, 100, 6, 0, 1, -5, 5, 1);
    frame();
    // Truncation goes towards zero, so this shows -2 and not -3.
    negative->field->text = "-2.9";
    frame(2);
    EXPECT_EQ(negative->field->text, "-2");
    click_at(negative->field->screen_x + 20, negative->field->screen_y + 5);
    EXPECT_EQ(negative->field->state, 1);
    // The digits are added after "-2". While the field is being edited, "-250" may stand although
    // the minimum is -5; the clamp waits until enter ends the editing.
    for (const char* digit : {"5", "0"}) {
        hl::type_text(digit);
        frame(5);
    }
    EXPECT_EQ(negative->field->text, "-250");
    hl::press_key(kit::vk::enter);  // held until a key read sees it
    frame(5);
    hl::release_key(kit::vk::enter);
    frame(2);
    EXPECT_EQ(negative->field->state, 0);
    EXPECT_EQ(negative->field->text, "-5");
    EXPECT_FLOAT_EQ(negative->value, -5);
}

TEST_F(Spinners, AHeldArrowStepsOncePer150Milliseconds) {
    // With step 1 the value counts the steps, and the higher maximum keeps the old bound of 10
    // from hiding extra ones. 600 ms at 150 ms a step gives 4.
    spinner->max_value = 100;
    spinner->step = 1;
    spinner->field->text = "0";
    frame();
    press_at(spinner->up_button->screen_x + 5, spinner->up_button->screen_y + 3);
    frame(29);  // 600 ms held in all
    release();
    EXPECT_FLOAT_EQ(spinner->value, 4);
    frame(8);  // the repeat pause runs out
    click_at(spinner->down_button->screen_x + 5, spinner->down_button->screen_y + 5);
    EXPECT_FLOAT_EQ(spinner->value, 3);
}

TEST_F(Spinners, OneWheelNotchOverTheFieldStepsOnce) {
    spinner->field->text = "5";
    spinner->step = 1;
    move_to(spinner->screen_x + 5, spinner->screen_y + 5);
    // A negative scroll steps up. The second frame shows that the notch was used up and does not
    // step again.
    hl::scroll(-1);
    frame();
    EXPECT_FLOAT_EQ(spinner->value, 6);
    frame();
    EXPECT_FLOAT_EQ(spinner->value, 6);
    move_to(400, 250);
    hl::scroll(-1);
    frame();
    EXPECT_FLOAT_EQ(spinner->value, 6);
}

TEST_F(Spinners, NoStepsWhileDisabledOrUnderAnOpenPopup) {
    spinner->field->text = "5";
    spinner->step = 1;
    // Each flag is set alone and cleared before the next. The arrow click and the wheel notch both
    // step upwards, so if either got through, the other could not cancel it and the value would
    // leave 5.
    for (int* flag : {&spinner->disabled, &orbel::toolkit().popup_open, &orbel::toolkit().menu_open}) {
        *flag = 1;
        // The spinner's own flag is passed on to its field and arrows while frames run, so these
        // come before the click.
        frame(2);
        click_at(spinner->up_button->screen_x + 5, spinner->up_button->screen_y + 3);
        move_to(spinner->screen_x + 5, spinner->screen_y + 5);
        hl::scroll(-1);
        frame();
        EXPECT_FLOAT_EQ(spinner->value, 5);
        *flag = 0;
    }
    // Its own flag reaches its parts.
    spinner->disabled = 1;
    frame(2);
    EXPECT_EQ(spinner->field->disabled, 1);
    EXPECT_EQ(spinner->up_button->disabled, 1);
}

}  // namespace
}  // namespace orbel_test
