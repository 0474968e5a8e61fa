// Showing a part of a window's back buffer on the window without swapping the buffers, where the
// platform offers it. The back buffer keeps the whole picture, so a frame that changed in a small
// area costs only that area, where a swap would show (and copy) the whole window.
#pragma once

#include <functional>

struct SDL_Window;

namespace kit::detail {

// A rectangle of a window, in pixels from its bottom-left corner (as OpenGL counts).
struct WindowArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Copies a rectangle of the window's back buffer onto the window, leaving the back buffer as it was.
using SubBufferCopy = std::function<void(const WindowArea&)>;

// The copy for the window whose OpenGL context is current: under GLX with GLX_MESA_copy_sub_buffer
// (Mesa's drivers, its software renderer included). Empty wherever there is none.
SubBufferCopy find_sub_buffer_copy(SDL_Window* window);

}  // namespace kit::detail
