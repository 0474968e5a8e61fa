// orbel-hello: a window with a list box and a button that adds to the list. Esc or closing the
// window quits. `orbel-hello --headless` runs it without a screen: it clicks the button itself,
// prints the list's items, one a line, and ends.
#include <cstdio>
#include <memory>
#include <string_view>

#include "kit/headless.h"
#include "kit/kit.h"
#include "orbel/orbel.h"

namespace {

struct HelloWindow {
    orbel::WindowRef window =
        orbel::Window::create("Hello, Orbel", 200, 150, 400, 240, 0, 0, 0, orbel::window_style::framed);
    std::shared_ptr<orbel::ListBox> list = orbel::ListBox::create(window, 10, 10, 220, 8);
    std::shared_ptr<orbel::Button> add = orbel::Button::create(window, "Add an item", 250, 10, 130);

    HelloWindow() {
        for (const char* name : {"Ceres", "Vesta", "Pallas"}) list->add_item(name);
    }

    // The toolkit reports a click in the frame it completes; read it there.
    void frame() {
        kit::clear_screen();
        orbel::gui_frame();
        if (add->clicked()) list->add_item("Item " + std::to_string(list->item_count + 1));
        kit::flip_frame();
    }
};

// Clicks the button as a hand would, a frame for the pointer, the press and the release.
void click_button(HelloWindow& hello) {
    namespace hl = kit::headless;
    hl::move_pointer(hello.add->screen_x + hello.add->width / 2, hello.add->screen_y + hello.add->height / 2);
    hello.frame();
    hl::press_button(1);
    hello.frame();
    hl::release_button(1);
    hello.frame();
}

}  // namespace

int main(int argc, char** argv) {
    const bool headless = argc > 1 && std::string_view(argv[1]) == "--headless";
    if (headless) {
        kit::headless::init_headless_platform();
    } else {
        kit::init_platform();
    }
    kit::register_embedded_assets();
    kit::set_window_title("Hello, Orbel");
    kit::open_graphics(800, 600, 0, 60);
    orbel::gui_start(1, 1);

    auto hello = std::make_unique<HelloWindow>();
    if (headless) {
        hello->frame();  // lays the gadgets out on the screen
        click_button(*hello);
        for (const orbel::ListItem& item : hello->list->items) std::printf("%s\n", item.text.c_str());
    } else {
        while (!kit::close_requested() && orbel::app_escape_hits() == 0) hello->frame();
    }
    hello.reset();
    orbel::gui_stop();
    kit::shutdown_platform();
    return 0;
}
