// The gadget catalogue of the guide: every gadget kind in its states, drawn headless with the
// default skin and painted by the software rasteriser, each cropped to the gadget and compared
// with the picture kept in docs/catalogue/. A changed drawing fails here and shows as a changed
// picture in review; `bash docs/update-catalogue.sh` keeps the new pictures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "catalogue/soft_raster.h"
#include "gui_fixture.h"

namespace orbel_test {
namespace {

namespace fs = std::filesystem;

// A rectangle in screen pixels. One without positive width and height counts as empty, and
// joined() then returns the other operand, so a hidden gadget adds nothing to its parent. For
// example, {10, 10, 20, 20} joined with {25, 5, 10, 10} gives {10, 5, 25, 25}. Join first and grow
// last: grown() turns an empty area into one with a size.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    Area grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    Area joined(const Area& other) const {
        if (w <= 0 || h <= 0) return other;
        if (other.w <= 0 || other.h <= 0) return *this;
        const int left = std::min(x, other.x), top = std::min(y, other.y);
        const int right = std::max(x + w, other.x + other.w), bottom = std::max(y + h, other.y + other.h);
        return {left, top, right - left, bottom - top};
    }
};

// Where a shown gadget and its shown children draw: their rectangles, a label's by its text.
Area drawn_area(const orbel::Gadget& gadget) {
    // Returning before the children are visited leaves out the whole subtree of a hidden gadget,
    // whatever the children's own flags say.
    if (gadget.hidden) return {};
    Area area{gadget.screen_x, gadget.screen_y, gadget.width, gadget.height};
    if (gadget.kind_code() == orbel::kind::label && !gadget.text.empty()) {
        // text_width() takes no font argument, so the font the label is measured in has to be set
        // first.
        kit::set_font(orbel::fonts().text_font);
        const int w = kit::text_width(gadget.text);
        const int align = static_cast<const orbel::Label&>(gadget).align;
        // screen_x is the anchor of the text, not always its left edge: with an anchor of 100 and
        // text 60 wide, centred text starts at 70 and right-aligned text at 40.
        const int left = align == orbel::align::centre ? gadget.screen_x - w / 2
                         : align == orbel::align::right ? gadget.screen_x - w
                                                         : gadget.screen_x;
        area = {left, gadget.screen_y, w, orbel::fonts().line_height};
    }
    // The recursion takes in grandchildren as well; a child that fails is_child_kind() is left out
    // together with everything below it.
    for (const auto& child : const_cast<orbel::Gadget&>(gadget).children.snapshot())
        if (child->is_child_kind()) area = area.joined(drawn_area(*child));
    return area;
}

// Gives each picture the same course: fresh_window(), create the gadget, usually a frame() so that
// its position is known, drive it into the wanted state, then check() on the area that shoot()
// returns. The two meet in raster_: shoot() repaints it and check() crops from it, so a check()
// shows whatever was painted last.
class Catalogue : public GuiTest {
protected:
    // The window every gadget is shown in, and a fresh toolkit under it.
    orbel::WindowRef fresh_window() {
        // The running toolkit is stopped before a new one starts, so one state of a loop does not
        // leave its gadgets in the next picture. Gadgets for a picture must therefore be created
        // after this call.
        orbel::gui_stop();
        start(1, 0);
        orbel::toolkit().cursor_kind = 0;  // no pointer in the pictures
        return orbel::Window::create("Catalogue", 40, 60, 420, 300, 0, 0, 0, orbel::window_style::framed);
    }

    // Paints what the toolkit drew since the last flip (a gadget's creation grabs pictures there).
    void paint_pending() { raster_.paint(hl::current_frame_calls()); }

    // One frame, painted afresh; returns the area.
    Area shoot(const std::function<Area()>& area) {
        // The area comes as a callback because it is worked out after this frame; a plain Area
        // argument would be computed before it, from positions the frame may still change.
        frame();
        // A new raster drops everything painted earlier, so no pixels of the previous picture show
        // through.
        raster_ = SoftRaster(kit::screen_width(), kit::screen_height());
        raster_.paint(hl::current_frame_calls());
        return area();
    }

    // These helpers aim at the gadget's centre from its screen position, so a frame() has to run
    // between creating the gadget and calling them.
    static void hover(const orbel::Gadget& g) { move_to(g.screen_x + g.width / 2, g.screen_y + g.height / 2); }
    // Leaves the mouse button down, which is what the pressed and opened pictures need; click()
    // adds the release.
    static void press(const orbel::Gadget& g) { press_at(g.screen_x + g.width / 2, g.screen_y + g.height / 2); }
    static void click(const orbel::Gadget& g) {
        press(g);
        release();
    }

    // Compares the area's picture with the kept one, or keeps it when asked to.
    void check(const std::string& name, const Area& area) {
        const kit::Pixmap picture = raster_.crop(area.x, area.y, area.w, area.h);
        // A failed ASSERT returns from check() alone; the calling test goes on with its next
        // picture.
        ASSERT_FALSE(picture.empty()) << name << ": nothing to show";
        const fs::path kept = fs::path(ORBEL_CATALOGUE_DIR) / (name + ".png");
        const kit::PixmapRef before = kit::load_pixmap(kept.string());
        // The sizes must be compared first: std::equal reads as many pixels from the kept picture
        // as the new one has, and would run past the end of a smaller one. Alpha is forced to
        // opaque on both sides, so colour alone decides.
        const bool same = before && before->width == picture.width && before->height == picture.height &&
                          std::equal(picture.pixels.begin(), picture.pixels.end(), before->pixels.begin(),
                                     [](std::uint32_t a, std::uint32_t b) { return (a | 0xFF000000u) == (b | 0xFF000000u); });
        if (same) return;
        // Being set is enough, whatever the value. Pictures that match have already returned
        // above, so an update rewrites just those that are missing or differ.
        if (std::getenv("ORBEL_CATALOGUE_UPDATE")) {
            EXPECT_TRUE(write_png(picture, kept.string())) << kept;
            std::printf("kept %s\n", kept.c_str());
            return;
        }
        // The kept picture stays untouched on a failure; the new one goes into a folder under the
        // working directory, so the two can be laid side by side.
        fs::create_directories("catalogue-new");
        const fs::path fresh = fs::absolute(fs::path("catalogue-new") / (name + ".png"));
        write_png(picture, fresh.string());
        ADD_FAILURE() << name << " is drawn differently from " << kept << " (the new picture: " << fresh
                      << "); if the change is meant, `bash docs/update-catalogue.sh` keeps it";
    }

    SoftRaster raster_{800, 600};
};

TEST_F(Catalogue, ButtonsInTheirStates) {
    // Each entry pairs the end of the picture's file name with the step that brings the gadget
    // into that state. Renaming an entry makes check() look for another file.
    const auto states = std::vector<std::pair<std::string, std::function<void(orbel::Gadget&)>>>{
        {"normal", [](orbel::Gadget&) {}},
        {"hover", [](orbel::Gadget& g) { hover(g); }},
        {"pressed", [](orbel::Gadget& g) { press(g); }},
        {"disabled", [](orbel::Gadget& g) { g.disabled = 1; }},
    };
    for (const auto& [state, drive] : states) {
        const auto window = fresh_window();
        const auto button = orbel::Button::create(window, "Button", 20, 20, 110);
        frame();
        // The driving step follows a frame because hover and press need the button's screen
        // position; setting disabled shows in the frame that shoot() runs next.
        drive(*button);
        check("button-" + state, shoot([&] { return drawn_area(*button).grown(4); }));
    }
    // Pressed, a colour button looks the same with the default scheme: one picture.
    const auto window = fresh_window();
    const auto colour = orbel::ColorButton::create(window, 20, 20, 40, 24, orbel::Rgb::create(200, 60, 40));
    check("color-button", shoot([&] { return drawn_area(*colour).grown(4); }));
}

TEST_F(Catalogue, CheckBoxesAndInputFields) {
    // The disabled box is checked as well, so its picture covers the tick in the disabled look.
    for (const auto& [state, checked, disabled] : std::vector<std::tuple<std::string, int, int>>{
             {"unchecked", 0, 0}, {"checked", 1, 0}, {"disabled", 1, 1}}) {
        const auto window = fresh_window();
        const auto box = orbel::CheckBox::create(window, "Check box", 20, 20, checked);
        box->disabled = disabled;
        frame();
        check("check-box-" + state, shoot([&] { return drawn_area(*box).grown(4); }));
    }
    for (const auto& [state, drive] : std::vector<std::pair<std::string, std::function<void(orbel::Gadget&)>>>{
             {"normal", [](orbel::Gadget&) {}},
             {"focused", [](orbel::Gadget& g) { click(g); }},
             {"disabled", [](orbel::Gadget& g) { g.disabled = 1; }}}) {
        const auto window = fresh_window();
        const auto field = orbel::InputField::create(window, "Some text", 20, 20, 16, 40);
        frame();
        drive(*field);
        check("input-field-" + state, shoot([&] { return drawn_area(*field).grown(4); }));
    }
    const auto window = fresh_window();
    const auto spinner = orbel::Spinner::create(window, "Lives", 80, 20, 4, 3, 1, 0, 9, 1);
    frame();
    check("spinner", shoot([&] { return drawn_area(*spinner).grown(4); }));
}

TEST_F(Catalogue, SlidersProgressBarsAndGroupBoxes) {
    for (const auto& [state, vertical] : std::vector<std::pair<std::string, int>>{{"horizontal", 0}, {"vertical", 1}}) {
        const auto window = fresh_window();
        // The vertical slider swaps the proportions, 20 wide and 120 high against 200 by 20, and
        // goes without a caption.
        const auto slider = vertical ? orbel::Slider::create(window, "", 20, 20, 20, 120, 40, 0, 100, 1, 1, 1)
                                     : orbel::Slider::create(window, "Volume", 20, 20, 200, 20, 40, 0, 100, 1, 0, 1);
        check("slider-" + state, shoot([&] { return drawn_area(*slider).grown(4); }));
    }
    {
        const auto window = fresh_window();
        const auto bar = orbel::ProgressBar::create(window, "Loading", 20, 20, 200, 20, 40, 100);
        frame();
        check("progress-bar", shoot([&] { return drawn_area(*bar).grown(4); }));
    }
    const auto window = fresh_window();
    frame();  // the window's client origin is known from its first frame on
    const auto group = orbel::GroupBox::create(window, "Sound", 20, 20, 200, 70);
    orbel::CheckBox::create(group, "Music", 15, 20, 1);
    orbel::CheckBox::create(group, "Effects", 15, 42, 0);
    // This must come before shoot(), whose frame() moves on to a new list of calls. Painting a
    // grab writes the pixels into the grabbed image itself, so they survive when shoot() replaces
    // the raster.
    paint_pending();  // the frame picture is grabbed from what creation drew
    check("group-box", shoot([&] { return drawn_area(*group).grown(10); }));
}

TEST_F(Catalogue, ListsCombosAndTabs) {
    const auto fill = [](auto& gadget) {
        for (const char* item : {"Ceres", "Vesta", "Pallas", "Hygiea", "Juno", "Eunomia", "Psyche", "Europa"})
            gadget.add_item(item);
    };
    for (const auto& [state, disabled] : std::vector<std::pair<std::string, int>>{{"normal", 0}, {"disabled", 1}}) {
        const auto window = fresh_window();
        const auto list = orbel::ListBox::create(window, 20, 20, 200, 6);
        fill(*list);
        list->select_index(2);
        list->disabled = disabled;
        frame();
        check("list-box-" + state, shoot([&] { return drawn_area(*list).grown(4); }));
    }
    for (const auto& [state, open] : std::vector<std::pair<std::string, bool>>{{"closed", false}, {"open", true}}) {
        const auto window = fresh_window();
        const auto combo = orbel::ComboBox::create(window, 20, 20, 180);
        fill(*combo);
        combo->select_text("Vesta", 1);
        frame();
        // The press is not followed by a release, so the picture is taken with the mouse button
        // still down.
        if (open) press(*combo);
        check("combo-box-" + state, shoot([&] {
                  const orbel::Toolkit& tk = orbel::toolkit();
                  // The combo's width is extended by its height to take in a square at its right
                  // end: a combo 180 wide and 20 high would give an area 200 wide.
                  const Area box{combo->screen_x, combo->screen_y, combo->width + combo->height, combo->height};
                  // The popup's rectangle is read from the toolkit inside the callback, after the
                  // frame, and joined only for the open state.
                  return (open ? box.joined({tk.popup_x, tk.popup_y, tk.popup_w, tk.popup_h}) : box).grown(4);
              }));
    }
    const auto window = fresh_window();
    const auto tabs = orbel::TabPanel::create(window, "General|Sound|Keys", 20, 20, 300, 130);
    const auto music = orbel::CheckBox::create(window, "Music", 15, 15, 1);
    // The page is named by its caption, which has to be one of the names in the bar-separated list
    // given to the panel.
    orbel::place_on_tab(*music, tabs, "Sound");
    const auto label = orbel::Label::create(window, "Page two of three", 15, 45, orbel::align::left,
                                            orbel::scheme().button_caption);
    orbel::place_on_tab(*label, tabs, "Sound");
    tabs->current_page = 2;
    frame(2);
    check("tab-panel", shoot([&] { return drawn_area(*tabs).grown(4); }));
}

TEST_F(Catalogue, MenusAndWindows) {
    {
        const auto window = fresh_window();
        const auto file = orbel::Menu::create("File");
        for (const char* item : {"Open...", "Save", "Save as...", "[]", "Quit"}) file->add_item(item);
        file->set_item_disabled("Save", 1);
        const auto edit = orbel::Menu::create("Edit");
        edit->add_item("Add note");
        frame();
        press_at(file->x + 10, 8);  // the title, held
        check("menu-open", shoot([&] {
                  // Measured from the screen's corner so that the title row is included above the
                  // dropped list; the extra 40 and 12 pixels leave room to the right and below.
                  return Area{0, 0, file->x + file->drop_width + 40, orbel::fonts().line_height + file->drop_height + 12};
              }));
    }
    for (const auto& [state, active] : std::vector<std::pair<std::string, bool>>{{"active", true}, {"inactive", false}}) {
        // The restart is done here and not through fresh_window(), whose own window would stand in
        // the picture and take part in which window is active.
        orbel::gui_stop();
        start(1, 0);
        orbel::toolkit().cursor_kind = 0;
        const auto window = orbel::Window::create("Window", 20, 30, 240, 120, 1, 1, 1, orbel::window_style::framed);
        orbel::Label::create(window, "Lock, minimise, close", 120, 40, orbel::align::centre,
                             orbel::scheme().button_caption);
        // Another window made after it, away from the picture, is the active one.
        if (!active) orbel::Window::create("Other", 500, 400, 200, 100, 0, 0, 0, orbel::window_style::framed);
        frame();
        check("window-" + state, shoot([&] { return Area{window->x, window->y, window->width, 120}.grown(6); }));
    }
}

// A message box runs its own frames: the picture is taken from one of them, then it is answered.
TEST_F(Catalogue, MessageBox) {
    // The restarted toolkit is what is wanted here; its window is freed at once to keep it out of
    // the picture.
    fresh_window()->free();
    Area box_area;
    int frames_seen = 0;
    // message_box() does not return until it is answered, so the input has to come from this
    // callback during its frames: the second flip takes the picture and presses on Yes, the third
    // releases. The limit of 50 turns a box that ignores the click into a failure, not an endless
    // loop.
    hl::on_flip([&](int) {
        ++frames_seen;
        // The snapshot is kept in a named local because box refers to an element inside it; the
        // last window in the list is taken to be the message box.
        const auto windows = orbel::toolkit().window_list.snapshot();
        const orbel::WindowRef& box = windows.back();
        if (frames_seen == 2) {
            raster_ = SoftRaster(kit::screen_width(), kit::screen_height());
            raster_.paint(hl::last_frame_calls());
            // The area is stored now, while the box exists, because the check runs after
            // message_box() has returned. The title bar is added to the height: 100 with a title
            // of 20 gives 121 before growing.
            box_area = Area{box->x, box->y, box->width, box->height + box->title_height + 1}.grown(6);
            box->children.for_each([&](const orbel::GadgetRef& child) {
                // The button is found by its caption, so the click does not depend on how the box
                // lays out its buttons.
                if (child->kind_code() == orbel::kind::button && child->text == "Yes")
                    hl::move_pointer(child->screen_x + 5, child->screen_y + 5);
            });
            hl::press_button(1);
        } else if (frames_seen == 3) {
            hl::release_button(1);
        } else if (frames_seen > 50) {
            throw std::runtime_error("the message box was never answered");
        }
    });
    const int answer = orbel::message_box("Question", "Save the changes|before closing?", orbel::buttons::yes_no_cancel,
                                          orbel::icon::ask);
    // The callback holds references to this test's locals, so it must be taken off before they go
    // out of scope.
    hl::on_flip(nullptr);
    EXPECT_EQ(answer, orbel::answer::ok_or_yes);
    // Called without shoot(), which would run a new frame and replace the picture painted during
    // the second flip.
    check("message-box", box_area);
}

}  // namespace
}  // namespace orbel_test
