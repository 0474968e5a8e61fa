// Progress bars and group boxes: what they draw, and where.
#include "gui_fixture.h"

namespace orbel_test {
namespace {

// Each test gets a fresh window, creates a gadget in it, runs frames and then checks the recorded
// draw calls instead of reading pixels back.
class ProgressAndGroups : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = orbel::Window::create("Shows", 50, 50, 500, 400, 0, 0, 0, 20);
    }
    // Matches the whole text of a call, so a label with another percentage or extra characters
    // does not count.
    static bool text_drawn(const std::string& text) {
        for (const auto& call : texts())
            if (call.text == text) return true;
        return false;
    }
    orbel::WindowRef window;
};

TEST_F(ProgressAndGroups, ProgressBarFillsWithTheValueAndReadsItsPercentage) {
    const auto bar = orbel::ProgressBar::create(window, "Loading", 10, 10, 200, 20, 50, 100);
    EXPECT_EQ(bar->kind_code(), 70);
    // The offset is 1 + 200 * value / max: 99.5 of 100 gives 200, while the label truncates to
    // 99%. Values above the maximum are not clamped (150 gives 301), and a maximum of 0 counts as
    // 0%.
    const struct {
        float value, max;
        int bar_offset;  // where the bar picture starts, right of sx
        const char* label;
    } cases[] = {
        {50, 100, 101, "Loading 50%"},   {0, 100, 1, "Loading 0%"},      {100, 100, 201, "Loading 100%"},
        {99.5f, 100, 200, "Loading 99%"}, {150, 100, 301, "Loading 150%"}, {5, 0, 1, "Loading 0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bar->value = c.value;
        bar->max_value = c.max;
        frame();
        // One call is expected even at 100%, where the picture starts at 201 and so lies wholly
        // outside the 198 pixel viewport.
        const auto drawn_bar = calls_of(bar->bar_picture);
        ASSERT_EQ(drawn_bar.size(), 1u);
        EXPECT_EQ(drawn_bar[0].x, bar->screen_x + c.bar_offset);
        EXPECT_EQ(drawn_bar[0].y, bar->screen_y + 1);
        // Clipped to the inside of the body, caption included.
        EXPECT_EQ(drawn_bar[0].state.viewport_x, bar->screen_x + 1);
        EXPECT_EQ(drawn_bar[0].state.viewport_w, 198);
        EXPECT_TRUE(text_drawn(c.label));
    }
    bar->disabled = 1;
    frame();
    EXPECT_FLOAT_EQ(calls_of(bar->body_picture).at(0).state.alpha, 0.5f);
}

TEST_F(ProgressAndGroups, GroupFrameLeavesAGapForTheTitle) {
    // Starts a new list of draw calls, because the frame's lines are drawn and grabbed while the
    // group box is being created.
    kit::flip_frame();
    const auto group = orbel::GroupBox::create(window, "Sliders", 20, 100, 200, 120);
    EXPECT_EQ(group->kind_code(), 20);
    kit::set_font(orbel::fonts().text_font);
    const int tw = kit::text_width("Sliders");
    const int th = kit::text_height("Sliders");
    std::vector<std::array<float, 4>> lines;
    const hl::DrawCall* grab = nullptr;
    for (const auto& call : hl::current_frame_calls()) {
        // For a line, w and h hold its end point, not a size.
        if (call.op == hl::DrawOp::line) lines.push_back({call.x, call.y, call.w, call.h});
        if (call.op == hl::DrawOp::grab) grab = &call;
    }
    // The box spans 20 to 220 both ways. Its top edge stops at 32 and resumes at 36 + tw, leaving
    // the title's width plus 4 pixels. The comparison also fixes the drawing order.
    const std::vector<std::array<float, 4>> expected = {
        {20, 100, 32, 100}, {36.0f + tw, 100, 220, 100}, {20, 100, 20, 220}, {20, 220, 220, 220}, {220, 100, 220, 220}};
    EXPECT_EQ(lines, expected);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->x, 20);
    // The grab begins half a title height above the top edge, so the picture has room for a title
    // centred on that line.
    EXPECT_EQ(grab->y, 100 - th / 2);

    frame(2);
    const auto picture = calls_of(group->frame_picture);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].x, group->screen_x);
    EXPECT_EQ(picture[0].y, group->screen_y);
    EXPECT_TRUE(text_drawn("Sliders"));
    group->disabled = 1;
    frame();
    EXPECT_FLOAT_EQ(calls_of(group->frame_picture).at(0).state.alpha, 0.5f);
}

TEST_F(ProgressAndGroups, AWideTitleKeepsTheRightEndAndNoParentMeansNeverDrawn) {
    kit::flip_frame();
    orbel::GroupBox::create(window, "A title much wider than its box", 20, 100, 40, 50);
    // The box ends at x = 60. Resuming after the title would start beyond that, so the right piece
    // is held to the last 10 pixels, 50 to 60.
    int right_end = 0;
    for (const auto& call : hl::current_frame_calls())
        if (call.op == hl::DrawOp::line && call.x == 50 && call.y == 100 && call.w == 60 && call.h == 100) ++right_end;
    EXPECT_EQ(right_end, 1);

    // A null parent does not fall back to the desktop.
    const auto orphan = orbel::GroupBox::create(nullptr, "Orphan", 20, 100, 100, 50);
    frame(2);
    EXPECT_FALSE(drawn(orphan->frame_picture));
    EXPECT_FALSE(orbel::toolkit().desktop->children.contains(orphan.get()));
}

}  // namespace
}  // namespace orbel_test
