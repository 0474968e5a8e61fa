// Sliders: dragging, the wheel, the knob's degenerate cases, the label, and when input is refused.
#include <cmath>

#include "gui_fixture.h"

namespace orbel_test {
namespace {

class Sliders : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Sliders", 50, 50, 500, 400, 0, 0, 0, 20);
        red = orbel::Slider::create(window, "Red", 10, 10, 200, 20, 0, 0, 255, 1, 0, 0);
        frame();
    }
    // Presses on the bar at `from` pixels from its start, drags to `to` and returns the value.
    float drag(orbel::Slider& s, int from, int to) {
        const auto at = [&](int along) {
            return s.vertical ? std::pair{s.screen_x + 5, s.screen_y + along} : std::pair{s.screen_x + along, s.screen_y + 5};
        };
        press_at(at(from).first, at(from).second);
        move_to(at(to).first, at(to).second);
        const float value = s.value;
        release();
        return value;
    }
    // The knob's fill rectangle drawn this frame.
    static std::vector<hl::DrawCall> knobs() {
        std::vector<hl::DrawCall> found;
        for (const auto& call : hl::current_frame_calls())
            if (call.op == hl::DrawOp::rect && call.state.r == 239 && call.state.g == 136 && call.state.b == 14)
                found.push_back(call);
        return found;
    }
    static bool text_drawn(const std::string& text) {
        for (const auto& call : texts())
            if (call.text == text) return true;
        return false;
    }

    orbel::WindowRef window;
    std::shared_ptr<orbel::Slider> red;
};

TEST_F(Sliders, DraggingSetsTheValueAndStopsAtTheEnds) {
    EXPECT_EQ(red->knob_size, 50);
    EXPECT_EQ(red->kind_code(), 80);
    const struct {
        int to;
        float value;
        float knob;
    } drags[] = {{25, 0, 25}, {175, 255, 175}, {100, 127.5f, 100}, {0, 0, 25}, {200, 255, 175}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.to);
        EXPECT_FLOAT_EQ(drag(*red, 100, d.to), d.value);
        EXPECT_FLOAT_EQ(red->knob_pos, d.knob);
    }
    // The knob sits where its centre is, drawn a pixel inside the bar.
    drag(*red, 100, 100);
    const auto knob = knobs();
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_EQ(knob[0].x, red->screen_x + 1 + 100 - 25);
    EXPECT_EQ(knob[0].y, red->screen_y + 1);
    EXPECT_EQ(knob[0].w, 48);
    EXPECT_EQ(knob[0].h, 18);
    EXPECT_FLOAT_EQ(knob[0].state.alpha, 1.0f / 1.6f);
    EXPECT_TRUE(text_drawn("Red 127.500000"));
}

TEST_F(Sliders, APressMustBeginOnTheBar) {
    press_at(red->screen_x + 100, red->screen_y + 40);
    move_to(red->screen_x + 150, red->screen_y + 5);
    EXPECT_EQ(red->state, 0);
    EXPECT_FLOAT_EQ(red->value, 0);
    release();
}

TEST_F(Sliders, WholeValuesNeverDragToAFraction) {
    const auto whole = orbel::Slider::create(window, "Whole", 10, 50, 200, 20, 0, 0, 255, 0.5f, 0, 1);
    frame();
    for (int to = 25; to <= 175; to += 7) {
        const float value = drag(*whole, 25, to);
        EXPECT_EQ(value, std::trunc(value)) << to;
    }
    drag(*whole, 25, 175);
    EXPECT_TRUE(text_drawn("Whole 255"));
    whole->value = 10;
    whole->increase();  // a step may still leave a fraction
    frame();
    EXPECT_FLOAT_EQ(whole->value, 10.5f);
}

TEST_F(Sliders, OneWheelNotchOverTheBarStepsOnceAndMovesTheKnobNextFrame) {
    red->value = 100;
    red->knob_valid = 0;
    red->step = 5;
    move_to(red->screen_x + 100, red->screen_y + 5);
    const float knob_before = red->knob_pos;
    hl::scroll(1);  // the wheel position grows: one step down
    frame();
    EXPECT_FLOAT_EQ(red->value, 95);
    EXPECT_EQ(orbel::MouseState::wheel, 0);  // consumed
    frame();
    EXPECT_LT(red->knob_pos, knob_before);
    EXPECT_FLOAT_EQ(red->knob_pos, red->knob_pos_for(95, 200));
    hl::scroll(-1);
    frame();
    EXPECT_FLOAT_EQ(red->value, 100);

    move_to(400, 400);  // off the bar
    hl::scroll(-1);
    frame(2);
    EXPECT_FLOAT_EQ(red->value, 100);
}

TEST_F(Sliders, StepsAreClampedToTheRange) {
    red->value = 254;
    red->step = 5;
    red->increase();
    EXPECT_FLOAT_EQ(red->value, 259);  // clamped by the update, not by the step
    frame();
    EXPECT_FLOAT_EQ(red->value, 255);
    red->value = 2;
    red->decrease();
    frame();
    EXPECT_FLOAT_EQ(red->value, 0);
}

TEST_F(Sliders, AStepPastEitherEndDrawsTheKnobAtThatEnd) {
    // As a list box's fill does to its bar: a value below the minimum, the knob to be placed anew.
    red->min_value = 1;
    red->max_value = 11;
    const int half = red->knob_size / 2;
    const struct {
        float value, clamped;
        int knob_x;  // the knob's left edge from the bar's start
    } cases[] = {{0, 1, 1}, {-5, 1, 1}, {12, 11, red->width - 2 * half + 1}};
    for (const auto& c : cases) {
        red->value = c.value;
        red->knob_valid = 0;
        frame();
        EXPECT_FLOAT_EQ(red->value, c.clamped) << c.value;
        const auto knob = knobs();
        ASSERT_EQ(knob.size(), 1u);
        EXPECT_EQ(knob[0].x, float(red->screen_x + c.knob_x)) << c.value;
    }
}

TEST_F(Sliders, VerticalDragsAlongItsHeightAndShowsNoText) {
    const auto v = orbel::Slider::create(window, "Caption", 300, 10, 20, 200, 50, 0, 100, 1, 1, 0);
    frame(2);
    EXPECT_EQ(v->text, "");
    EXPECT_EQ(v->knob_size, 50);
    EXPECT_FLOAT_EQ(v->knob_pos, 100);
    EXPECT_FLOAT_EQ(drag(*v, 100, 175), 100);
    const auto knob = knobs();
    ASSERT_EQ(knob.size(), 2u);  // both sliders' knobs
    EXPECT_EQ(knob[1].x, v->screen_x + 1);
    EXPECT_EQ(knob[1].y, v->screen_y + 1 + 175 - 25);
    for (const auto& call : texts()) EXPECT_EQ(call.text.find("Caption"), std::string::npos);
}

TEST_F(Sliders, AKnobFillingTheBarOrAnEmptyRange) {
    // The list box's bars when all items fit: range 1 to 1, knob as long as the bar.
    const auto fit = orbel::Slider::create(window, "", 300, 10, 20, 200, 1, 1, 1, 1, 1, 0);
    fit->knob_size = 200;
    fit->knob_valid = 0;
    frame();
    EXPECT_FLOAT_EQ(fit->knob_pos, 100);
    EXPECT_FLOAT_EQ(drag(*fit, 100, 180), 1);
    EXPECT_FLOAT_EQ(fit->knob_pos, 100);

    const auto full = orbel::Slider::create(window, "", 10, 100, 200, 20, 0, 0, 10, 1, 0, 0);
    full->knob_size = 200;
    const struct {
        int position;
        float value;
    } positions[] = {{100, 0}, {101, 10}, {0, 0}};
    for (const auto& p : positions) EXPECT_FLOAT_EQ(full->value_at(p.position, 200), p.value) << p.position;
    frame();
    EXPECT_FLOAT_EQ(drag(*full, 100, 150), 10);  // right of the centre: the top at once

    const auto flat = orbel::Slider::create(window, "", 10, 150, 200, 20, 3, 3, 3, 1, 0, 0);
    EXPECT_FLOAT_EQ(flat->knob_pos_for(3, 200), 25);
    EXPECT_FLOAT_EQ(flat->knob_pos_for(4, 200), 175);
    flat->knob_size = 200;
    EXPECT_FLOAT_EQ(flat->knob_pos_for(4, 200), 100);
}

TEST_F(Sliders, NoInputWhileDisabledInactiveOrUnderAnOpenPopup) {
    for (const auto& [how, block] : input_blocks(*red, window)) {
        SCOPED_TRACE(how);
        red->value = 100;
        red->knob_valid = 0;
        block(true);
        frame();
        EXPECT_FLOAT_EQ(drag(*red, 100, 150), 100);
        hl::scroll(1);
        frame();
        EXPECT_FLOAT_EQ(red->value, 100);
        block(false);
        frame();
    }
    red->disabled = 1;
    frame();
    const auto body = calls_of(red->body_picture);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_FLOAT_EQ(body[0].state.alpha, 0.5f);
}

TEST_F(Sliders, FreedSliderLeavesItsWindow) {
    red->free();
    EXPECT_EQ(red->body_picture, nullptr);
    frame();
    EXPECT_FALSE(window->children.contains(red.get()));
}

}  // namespace
}  // namespace orbel_test
