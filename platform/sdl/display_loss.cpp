#include "sdl/display_loss.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "kit/system.h"

#if !defined(_WIN32)
#include <X11/Xlib.h>
#endif

namespace kit {
namespace {
std::function<void()>& display_lost_action() {
    static std::function<void()> action;
    return action;
}
}  // namespace

void set_display_lost_action(std::function<void()> action) { display_lost_action() = std::move(action); }

}  // namespace kit

namespace kit::detail {

#if !defined(_WIN32)
namespace {

// Xlib calls this when the connection to the X server breaks, and ends the process if it returns.
// Ending through exit() would run destructors that call into the dead connection and wait on it
// for ever, so the process ends here without them, after the program's last quick work.
int display_lost(Display*) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        std::fputs("The connection to the display was lost.\n", stderr);
        if (display_lost_action()) display_lost_action()();
    }
    std::_Exit(1);
}

}  // namespace

void watch_for_display_loss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(display_lost);
}
#else
void watch_for_display_loss() {}
#endif

}  // namespace kit::detail
