// The colour requester: the preview follows the sliders at once; Ok keeps the choice, Cancel not.
#include "modal_script.h"
#include "orbel/color_requester.h"

namespace orbel_test {
namespace {

class ColorRequesters : public GuiTest {
protected:
    // Drags "Green" to 127 and turns the wheel one notch up over it: 128.
    static void green_to_128(ModalScript& script) {
        script.drag(inside<orbel::Slider>("Green", 30, 7), inside<orbel::Slider>("Green", 85, 7))
            .then([] { hl::scroll(-1); });
    }
    static orbel::Rgb preview() { return *find_gadget<orbel::ColorButton>()->fill; }
    static std::function<std::pair<int, int>()> button(const char* caption) {
        return inside<orbel::Button>(caption);
    }
};

TEST_F(ColorRequesters, SlidersStartAtTheColourAndThePreviewFollowsInTheSameFrame) {
    orbel::Rgb colour{10, 20, 30};
    ModalScript script;
    script.then([] {
        EXPECT_EQ(find_gadget<orbel::Slider>("Red")->value, 10);
        EXPECT_EQ(find_gadget<orbel::Slider>("Green")->value, 20);
        EXPECT_EQ(find_gadget<orbel::Slider>("Blue")->value, 30);
        EXPECT_EQ(preview().g, 20);
    });
    green_to_128(script);
    script.then([] {
        const orbel::Rgb shown = preview();
        EXPECT_EQ(find_gadget<orbel::Slider>("Green")->value, 128);
        EXPECT_EQ(shown.g, 128);  // the frame that moved the slider drew the new preview
        EXPECT_EQ(shown.r, 10);
        EXPECT_EQ(shown.b, 30);
    });
    script.click(button("Cancel"));
    EXPECT_EQ(orbel::color_requester("Colour", colour), 0);
    EXPECT_EQ(colour.r, 10);
    EXPECT_EQ(colour.g, 20);
    EXPECT_EQ(colour.b, 30);
    EXPECT_EQ(orbel::toolkit().activation_enabled, 1);
    EXPECT_EQ(orbel::toolkit().window_list.size(), 1u) << "only the desktop is left";
}

TEST_F(ColorRequesters, OkKeepsTheChoice) {
    orbel::Rgb colour{200, 0, 255};
    ModalScript script;
    green_to_128(script);
    script.click(button("Ok"));
    EXPECT_EQ(orbel::color_requester("Colour", colour), 1);
    EXPECT_EQ(colour.r, 200);
    EXPECT_EQ(colour.g, 128);
    EXPECT_EQ(colour.b, 255);
}

}  // namespace
}  // namespace orbel_test
