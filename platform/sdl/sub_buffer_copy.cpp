/*
 * Finds GLX's partial copy for an SDL window and binds it to the display and drawable current at
 * that moment, so the window's context must be current during the lookup. On Windows the result is
 * empty.
 */
#include "sdl/sub_buffer_copy.h"

#if !defined(_WIN32)
#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>
#endif

namespace kit::detail {

#if !defined(_WIN32)
SubBufferCopy find_sub_buffer_copy(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct; left unset, the query below can fail.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    // SDL may draw through EGL on X11 too: then no GLX context is current.
    Display* display = info.info.x11.display;
    const GLXContext context = glXGetCurrentContext();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!context || !drawable) return {};
    int screen = DefaultScreen(display);
    glXQueryContext(display, context, GLX_SCREEN, &screen);
    if (!epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer")) return {};
    // The raw handles are captured without ownership: drop the copy when the window goes.
    return [display, drawable](const WindowArea& area) {
        glXCopySubBufferMESA(display, drawable, area.x, area.y, area.width, area.height);
    };
}
#else
SubBufferCopy find_sub_buffer_copy(SDL_Window*) { return {}; }
#endif

}  // namespace kit::detail
