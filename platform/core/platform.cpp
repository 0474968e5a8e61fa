// Start and end of the platform layer, the installed backend and the event pump.
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "audio/audio_backend.h"
#include "core/backend.h"
#include "core/input_state.h"
#include "core/quit_signals.h"
#include "graphics/graphics_state.h"
#include "kit/system.h"
#include "kit/time.h"

namespace kit::detail {
namespace {
std::unique_ptr<Backend>& installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

Backend& backend() {
    auto& b = installed();
    if (!b) {
        std::fputs("The platform layer is used before init_platform\n", stderr);
        std::abort();
    }
    return *b;
}

bool has_backend() { return installed() != nullptr; }

// Blocks of 2 MiB and more (whole pictures at drawn size, their texture copies) come from and go
// back to the system whole. Left alone, the C library raises that size after the first such block
// is freed, and later ones then stay in its heap as resident memory after they are freed. Smaller
// blocks, such as the renderer's per-frame buffers, are reused inside the heap: fresh pages from
// the system for them every frame would cost more than the drawing.
void keep_large_blocks_apart() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
#endif
}

void install_backend(std::unique_ptr<Backend> next) {
    keep_large_blocks_apart();
    if (installed()) {
        audio_stop();
        reset_graphics_state();
        installed().reset();
    }
    input_state().reset();
    installed() = std::move(next);
    audio_start(!installed()->is_headless());
}

void pump_events() {
    InputState& input = input_state();
    backend().pump(input);
    if (take_quit_signal()) input.close_requested = true;
    const GraphicsState& screen = graphics_state();
    if (input.step_pad_pointer(backend().now_ms(), screen.width, screen.height)) {
        backend().warp_pointer(input.mouse_x, input.mouse_y);
    }
    audio_sync();
}

}  // namespace kit::detail

namespace kit {

void shutdown_platform() {
    if (!detail::has_backend()) return;
    detail::audio_stop();
    detail::reset_graphics_state();
    detail::backend().close_screen();
}

bool is_headless() { return detail::has_backend() && detail::backend().is_headless(); }

std::string clipboard_text() { return detail::backend().clipboard_text(); }
void set_clipboard_text(const std::string& utf8) { detail::backend().set_clipboard_text(utf8); }

void show_system_message(const std::string& title, const std::string& text) {
    if (detail::has_backend()) {
        detail::backend().show_message(title, text);
    } else {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
}

int millisecs() { return static_cast<int>(detail::backend().now_ms()); }

void delay_ms(int ms) {
    auto& b = detail::backend();
    const double until = b.now_ms() + (ms > 0 ? ms : 0);
    detail::pump_events();
    b.sleep_until(until);
    detail::pump_events();
}

}  // namespace kit
