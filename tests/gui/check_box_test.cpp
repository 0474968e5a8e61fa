// Check boxes: toggling on the press over the box or caption, the click sound, and refused input.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

class CheckBoxes : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Boxes", 50, 50, 400, 300, 0, 0, 0, 20);
        box = orbel::CheckBox::create(window, "Sound", 10, 10, 0);
        frame();
    }
    orbel::WindowRef window;
    std::shared_ptr<orbel::CheckBox> box;
};

TEST_F(CheckBoxes, EachPressOnTheBoxOrCaptionFlipsItOnce) {
    EXPECT_EQ(box->height, 16);
    EXPECT_EQ(box->kind_code(), 110);
    kit::set_font(orbel::fonts().text_font);
    EXPECT_EQ(box->width, kit::text_width("Sound"));
    EXPECT_TRUE(drawn(box->unchecked_picture));

    press_at(box->screen_x + 5, box->screen_y + 5);
    EXPECT_EQ(box->state, 1);  // on the press, not the release
    EXPECT_TRUE(drawn(box->checked_picture));
    frame(3);  // held: no repeat
    release();
    EXPECT_EQ(box->state, 1);
    click_at(box->screen_x + 16 + box->width - 1, box->screen_y + 8);  // the caption's last pixel
    EXPECT_EQ(box->state, 0);
    EXPECT_EQ(plays_of(box->sound), 2);

    click_at(box->screen_x + 16 + box->width + 3, box->screen_y + 8);  // beyond the caption
    EXPECT_EQ(box->state, 0);
    box->text = "Sound effects";  // a longer caption is clickable from the next frame on
    frame();
    click_at(box->screen_x + 16 + box->width - 1, box->screen_y + 8);
    EXPECT_EQ(box->state, 1);
}

TEST_F(CheckBoxes, NoToggleWhileDisabledInactiveOrUnderAnOpenPopup) {
    for (const auto& [how, block] : input_blocks(*box, window)) {
        SCOPED_TRACE(how);
        block(true);
        frame();
        click_at(box->screen_x + 5, box->screen_y + 5);
        EXPECT_EQ(box->state, 0);
        block(false);
    }
    EXPECT_EQ(plays_of(box->sound), 0);

    box->disabled = 1;
    frame();
    const auto picture = calls_of(box->unchecked_picture);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_FLOAT_EQ(picture[0].state.alpha, 1.0f / 2.5f);
}

}  // namespace
}  // namespace orbel_test
