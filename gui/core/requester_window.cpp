/*
 * Builds a framed window with its confirm and cancel buttons and returns all three, leaving the
 * caller to add other gadgets and poll the buttons.
 */
#include "core/requester_window.h"

#include "kit/graphics.h"

namespace orbel {

RequesterWindow make_requester_window(const std::string& title, int width, int height,
                                      const std::string& confirm_caption, int buttons_y, int cancel_x) {
    // On a 640-pixel screen, a 280-pixel window starts at 320 - 140 = 180.
    const int x = kit::screen_width() / 2 - width / 2;
    const int y = kit::screen_height() / 2 - height / 2;
    RequesterWindow r;
    r.window = Window::create(title, x, y, width, height, 0, 1, 0, window_style::framed);
    r.confirm = Button::create(r.window, confirm_caption, 10, buttons_y, 100);
    r.confirm->tooltip = "Confirm your choice ...";
    r.cancel = Button::create(r.window, "Cancel", cancel_x, buttons_y, 100);
    r.cancel->tooltip = "Close the window ...";
    return r;
}

}  // namespace orbel
