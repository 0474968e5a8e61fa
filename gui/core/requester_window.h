// Inside the toolkit: the window every requester opens, centred on the screen, with its confirm
// and cancel buttons on one row.
#pragma once

#include <memory>
#include <string>

#include "orbel/button.h"
#include "orbel/window.h"

namespace orbel {

struct RequesterWindow {
    WindowRef window;
    std::shared_ptr<Button> confirm, cancel;
};

// The height includes the title bar; both buttons are 100 pixels wide, confirm at x 10.
RequesterWindow make_requester_window(const std::string& title, int width, int height,
                                      const std::string& confirm_caption, int buttons_y, int cancel_x);

}  // namespace orbel
