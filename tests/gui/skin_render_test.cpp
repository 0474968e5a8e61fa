// The skinned drawing on the real backend, read back from the screen (runs under Xvfb).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "kit/kit.h"
#include "orbel/orbel.h"

namespace {

struct Colour {
    int r, g, b;
};

::testing::AssertionResult near(Colour got, Colour want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

class SkinRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kit::init_platform();
        kit::open_graphics(800, 600, 0, 60);
        orbel::gui_start(1, 0);
    }
    static void TearDownTestSuite() {
        orbel::gui_stop();
        kit::shutdown_platform();
    }
    void SetUp() override {
        kit::move_mouse(0, 0);
        kit::set_clear_color(100, 100, 100);
        kit::clear_screen();
    }

    static Colour pixel(int x, int y) {
        static const auto probe = kit::create_image(1, 1, 1, 0);
        kit::grab_image(probe, x, y);
        const std::uint32_t argb = kit::read_pixel(*kit::lock_image(probe), 0, 0);
        return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
    }
    // The gadgets drawn once over the grey background, the pointer parked in the top-left corner.
    static void draw_frame() {
        kit::clear_screen();
        orbel::gui_frame();
    }
};

TEST_F(SkinRender, BevelBoxCornersTakeTheTopLeftColour) {
    const auto fill = orbel::Rgb::create(0, 0, 200);
    const auto light = orbel::Rgb::create(250, 250, 250);
    const auto dark = orbel::Rgb::create(20, 20, 20);
    orbel::draw_bevel_box(300, 300, 10, 10, fill, light, dark, 1, kit::blend_solid);
    EXPECT_TRUE(near(pixel(309, 300), {250, 250, 250}));
    EXPECT_TRUE(near(pixel(300, 309), {250, 250, 250}));
    EXPECT_TRUE(near(pixel(309, 309), {20, 20, 20}));
    EXPECT_TRUE(near(pixel(305, 305), {0, 0, 200}));
    EXPECT_TRUE(near(pixel(310, 305), {100, 100, 100}));  // nothing outside the box
    orbel::draw_bevel_box(400, 300, 10, 10, fill, light, dark, 4, kit::blend_solid);  // sunken frame only
    EXPECT_TRUE(near(pixel(400, 300), {20, 20, 20}));
    EXPECT_TRUE(near(pixel(409, 309), {250, 250, 250}));
    EXPECT_TRUE(near(pixel(405, 305), {100, 100, 100}));
}

TEST_F(SkinRender, WindowBodyButtonAndPictureShowTheSkin) {
    const auto window = orbel::Window::create("Render", 100, 100, 300, 200, 0, 0, 1, 20);
    const auto button = orbel::Button::create(window, "", 10, 10, 100);
    const auto picture = orbel::Picture::create(window, orbel::skin_picture("Messagebox_Ask"), 150, 50, 64, 64, 2,
                                                kit::blend_alpha);
    draw_frame();
    draw_frame();  // positions settle in the first frame

    // The body's burnt-in bevel, and its shadow beside it.
    EXPECT_TRUE(near(pixel(100 + 299, 120 + 100), {77, 77, 77}));
    const Colour shadow = pixel(100 + 301, 120 + 100);
    EXPECT_LT(shadow.r, 90);
    // The sunken picture: dark top-left edge, light bottom-right edge, both (77, 77, 77) here.
    EXPECT_TRUE(near(pixel(picture->screen_x, picture->screen_y), {77, 77, 77}));
    EXPECT_TRUE(near(pixel(picture->screen_x + 63, picture->screen_y + 63), {77, 77, 77}));

    // Hovering changes the button's pieces.
    const int bx = button->screen_x + button->width / 2;
    const int by = button->screen_y + button->height / 2;
    const Colour normal = pixel(bx, by);
    kit::move_mouse(bx, by);
    // The display reports the pointer's move some frames later on a busy machine, and a move
    // reported before it may arrive first: draw until the button shows the hover, within limits.
    Colour hover = normal;
    for (int frame = 0; frame < 200 && near(normal, hover, 2); ++frame) {
        kit::flip_frame();
        draw_frame();
        hover = pixel(bx + 40, by);
    }
    EXPECT_FALSE(near(normal, hover, 2)) << "hover looks like normal";
    window->free();
}

TEST_F(SkinRender, InputGadgetsShowTheirSkin) {
    // The group box grabs its frame from the back buffer, so it is made before anything is drawn.
    const auto window = orbel::Window::create("Inputs", 50, 50, 700, 500, 0, 0, 0, 20);
    const auto group = orbel::GroupBox::create(window, "Group", 400, 300, 200, 100);
    const auto unchecked = orbel::CheckBox::create(window, "Off", 10, 10, 0);
    const auto checked = orbel::CheckBox::create(window, "On", 10, 40, 1);
    const auto slider = orbel::Slider::create(window, "", 10, 80, 200, 20, 0, 0, 100, 1, 0, 0);
    const auto bar = orbel::ProgressBar::create(window, "", 10, 120, 200, 21, 50, 100);
    const auto field = orbel::InputField::create(window, "", 10, 160, 10, 10);
    draw_frame();
    draw_frame();

    EXPECT_FALSE(near(pixel(unchecked->screen_x + 8, unchecked->screen_y + 8),
                      pixel(checked->screen_x + 8, checked->screen_y + 8), 10));
    // The orange knob at the start of the bar, the sunken body beyond it.
    const Colour knob = pixel(slider->screen_x + 25, slider->screen_y + 10);
    EXPECT_GT(knob.r, knob.g + 30);
    EXPECT_GT(knob.g, knob.b);
    EXPECT_FALSE(near(knob, pixel(slider->screen_x + 150, slider->screen_y + 10), 20));
    EXPECT_TRUE(near(pixel(slider->screen_x, slider->screen_y), {77, 77, 77}));
    // Half full: the filled half shows the body, the rest the bar picture.
    EXPECT_FALSE(near(pixel(bar->screen_x + 50, bar->screen_y + 10), pixel(bar->screen_x + 150, bar->screen_y + 10),
                      10));
    // The group frame's lines, with the title's gap in the top edge.
    kit::set_font(orbel::fonts().text_font);
    const int edge_y = group->screen_y + kit::text_height("Group") / 2;
    EXPECT_TRUE(near(pixel(group->screen_x, edge_y + 50), {28, 28, 28}));
    EXPECT_TRUE(near(pixel(group->screen_x + 150, edge_y), {28, 28, 28}));
    EXPECT_TRUE(near(pixel(group->screen_x + 200, edge_y + 100), {28, 28, 28}));
    EXPECT_FALSE(near(pixel(group->screen_x + 14, edge_y), {28, 28, 28}));

    // Editing: the focused picture and the orange caret.
    const Colour unfocused = pixel(field->screen_x + 40, field->screen_y + 5);
    field->state = 1;
    draw_frame();
    EXPECT_FALSE(near(unfocused, pixel(field->screen_x + 40, field->screen_y + 5), 5));
    EXPECT_TRUE(near(pixel(field->screen_x + 2, field->screen_y + 5), {255, 155, 50}));
    window->free();
}

TEST_F(SkinRender, BitmapFontDrawsRealGlyphs) {
    kit::set_blend(kit::blend_alpha);
    kit::set_color(255, 255, 255);
    kit::set_font(orbel::fonts().mono_font);
    ASSERT_TRUE(orbel::fonts().mono_font);
    kit::draw_text("MMMM", 500, 400);
    int lit = 0;
    for (int y = 400; y < 400 + kit::text_height(); ++y)
        for (int x = 500; x < 500 + kit::text_width("MMMM"); ++x)
            if (pixel(x, y).r > 200) ++lit;
    EXPECT_GT(lit, 40);
    orbel::reset_draw_state();
}

TEST_F(SkinRender, ListComboTabAndMenuShowTheirColours) {
    const auto window = orbel::Window::create("Lists", 100, 100, 600, 400, 0, 0, 0, 20);
    const auto list = orbel::ListBox::create(window, 10, 10, 200, 6);
    list->add_item("A");
    list->add_item("[]");
    list->select_index(1);
    const auto combo = orbel::ComboBox::create(window, 250, 10, 150);
    combo->add_item("One");
    const auto tabs = orbel::TabPanel::create(window, "First|Second", 250, 200, 300, 150);
    const auto menu = orbel::Menu::create("File");
    menu->add_item("Open");
    draw_frame();
    draw_frame();

    const int line = orbel::fonts().line_height;
    const int lx = list->screen_x, ly = list->screen_y;
    EXPECT_TRUE(near(pixel(lx + list->width - 10, ly + line / 2), {239, 136, 14}));  // the selected row
    EXPECT_TRUE(near(pixel(lx + 10, ly + line + line / 2), {120, 120, 120}));       // the separator
    EXPECT_TRUE(near(pixel(combo->screen_x, combo->screen_y), {77, 77, 77}));        // the bevelled body

    // The current tab wears the other pieces.
    const int tab_y = tabs->screen_y + 3;
    EXPECT_FALSE(near(pixel(tabs->screen_x + 12, tab_y), pixel(tabs->screen_x + tabs->tab_width() + 12, tab_y), 2));

    // The open list and the open menu over the window, each with its shadow.
    orbel::Toolkit& tk = orbel::toolkit();
    combo->state = 1;
    tk.popup_open = 1;
    tk.popup_combo = combo;
    tk.popup_x = combo->screen_x;
    tk.popup_y = combo->screen_y + combo->height + 1;
    tk.popup_w = combo->width + 16;
    tk.popup_h = orbel::popup_height(*combo);
    menu->state = 1;
    draw_frame();
    const Colour list_shadow = pixel(tk.popup_x + tk.popup_w + 1, tk.popup_y + tk.popup_h + 1);
    EXPECT_LT(list_shadow.r, 60);
    const int mx = menu->x - 5, my = menu->y + line + 1, mw = menu->drop_width + 25;
    EXPECT_TRUE(near(pixel(mx + 5, my + 5), {239, 136, 14}));  // the icon strip
    EXPECT_TRUE(near(pixel(mx + mw - 3, my + menu->drop_height / 2), {60, 60, 60}));
    EXPECT_LT(pixel(mx + mw + 2, my + menu->drop_height + 2).r, 90);  // below the bar, right of the panel

    orbel::close_all_popups();
    orbel::close_menus(1);
    window->free();
}

}  // namespace
