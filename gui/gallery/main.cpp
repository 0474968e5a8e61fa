// orbel-gallery: the Orbel toolkit's gadgets on the real screen. Esc (unless it closes a menu or a
// combo list), closing the window, SIGTERM or SIGINT quits, with a requester open too.
#include <memory>

#include "gallery/gallery.h"
#include "kit/kit.h"

namespace {

// The backdrop behind every window, also while a message box runs.
void draw_backdrop(const kit::ImageRef& logo) {
    kit::set_blend(kit::blend_alpha);
    kit::set_alpha(0.25f);
    kit::draw_image(logo, 200, 380);
    orbel::reset_draw_state();
}

}  // namespace

int main() {
    kit::init_platform();
    kit::register_embedded_assets();  // the gallery's own pictures are the skin's pointer strips
    kit::set_window_title("Orbel gallery");
    kit::open_graphics(800, 600, 0, 60);
    kit::set_clear_color(24, 28, 40);

    orbel::gui_start(1, 1);
    const kit::ImageRef logo = kit::load_image(orbel::logo_url);
    orbel::toolkit().hooks.draw_backdrop = [&logo] { draw_backdrop(logo); };

    auto gallery = std::make_unique<gallery::Gallery>();
    while (!kit::close_requested() && orbel::app_escape_hits() == 0) {
        kit::clear_screen();
        draw_backdrop(logo);
        orbel::gui_frame();
        gallery->poll();
        if (gallery->requesters().screen_reopened()) {  // the toolkit was stopped with the old screen
            orbel::gui_start(1, 1);
            gallery = std::make_unique<gallery::Gallery>(gallery->requesters().value());
        }
        kit::flip_frame();
    }
    orbel::gui_stop();
    kit::shutdown_platform();
    return 0;
}
