// Screen, drawing state and drawing operations; every draw goes to the backend with the whole state.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/backend.h"
#include "core/input_state.h"
#include "graphics/graphics_state.h"
#include "graphics/image.h"
#include "kit/graphics.h"
#include "kit/stream.h"
#include "kit/system.h"
#include "text/font.h"

namespace kit::detail {

GraphicsState& graphics_state() {
    static GraphicsState state;
    return state;
}

void reset_graphics_state() { graphics_state() = GraphicsState{}; }

void reset_draw_state_for_screen() {
    auto& g = graphics_state();
    g.draw = DrawState{};
    g.draw.blend = blend_masked;
    g.draw.viewport_w = g.width;
    g.draw.viewport_h = g.height;
    g.font.reset();
    g.default_image_flags = image_masked | image_filtered;
}

}  // namespace kit::detail

namespace kit {
namespace {
using detail::backend;
using detail::graphics_state;

[[noreturn]] void fail_graphics(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    show_system_message("Quorvane", message);
    std::exit(1);
}

// The display's vsync paces the flips only when the display runs at the asked rate.
void update_vsync() {
    auto& g = graphics_state();
    const bool want = g.sync && g.swap_interval != 0 && backend().display_runs_at(g.refresh_hz);
    g.vsync = backend().set_vsync(want);
}
}  // namespace

void set_graphics_flags(int flags) { graphics_state().graphics_flags = flags; }

// The back buffer is always there, so no graphics flag changes what opens.
void open_graphics(int width, int height, int depth, int refresh, [[maybe_unused]] int flags) {
    auto& g = graphics_state();
    if (g.open) close_graphics();
    const int rate = refresh & 0xFFFF;
    const int sync_flags = (refresh >> 16) & 0xF;

    const bool depth_ok = depth == 0 || depth == 16 || depth == 24 || depth == 32;
    if (!depth_ok || width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        fail_graphics("Graphics mode does not exist");
    }
    const std::string error = backend().open_screen(width, height, depth, rate);
    if (!error.empty()) fail_graphics(error);

    g.open = true;
    g.full_screen = depth != 0;
    g.width = width;
    g.height = height;
    g.refresh_hz = rate > 0 ? rate : 60;
    g.sync = (sync_flags & 1) == 0;
    g.swap_interval = 1;
    g.next_flip_ms = backend().now_ms();
    detail::reset_draw_state_for_screen();
    update_vsync();
    detail::prepare_waiting_images();
}

void close_graphics() {
    auto& g = graphics_state();
    if (!g.open) return;
    backend().close_screen();
    g.open = false;
    g.width = g.height = 0;
}

void set_full_screen(bool on) {
    auto& g = graphics_state();
    if (!g.open || g.full_screen == on) return;
    g.full_screen = backend().set_full_screen(on);
    update_vsync();  // the display under the window may refresh at another rate
}

bool full_screen() { return graphics_state().full_screen; }

void set_window_title(const std::string& title) { backend().set_title(title); }

bool graphics_open() { return graphics_state().open; }

bool mode_exists(int width, int height, int depth, int hertz) {
    return backend().mode_exists(width, height, depth, hertz);
}

int screen_width() { return graphics_state().width; }
int screen_height() { return graphics_state().height; }

void clear_screen() {
    const auto& g = graphics_state();
    if (g.open) backend().clear(g.clear_r, g.clear_g, g.clear_b);
}

void set_clear_color(int r, int g, int b) {
    auto& s = graphics_state();
    s.clear_r = std::clamp(r, 0, 255);
    s.clear_g = std::clamp(g, 0, 255);
    s.clear_b = std::clamp(b, 0, 255);
}

// Shows the frame, then holds the loop to the screen's refresh (60 Hz when it was opened without
// a rate): the display's vsync does it when the swap really waited, otherwise a precise wait of
// our own. A screen opened without synchronisation only goes without vsync: a display that gives
// none (a VM, a remote desktop, Xvfb) must not make every loop spin a core.
void flip_frame() {
    auto& g = graphics_state();
    auto& b = backend();
    if (g.open) b.present();
    if (g.open && g.swap_interval != 0) {
        const double period = 1000.0 / g.refresh_hz;
        const double now = b.now_ms();
        g.next_flip_ms += period;
        // A swap that returned about when the frame was due waited for the display (or the frame
        // took that long): the cadence restarts from it. One that returned early did not wait.
        const bool display_paced = g.vsync && now >= g.next_flip_ms - period / 4;
        // After a stall, too, the cadence restarts rather than racing to catch up.
        if (display_paced || g.next_flip_ms < now - period) g.next_flip_ms = now;
        b.sleep_until(g.next_flip_ms);
    }
    detail::pump_events();
    detail::input_state().end_frame();
}

void set_swap_interval(int n) {
    auto& g = graphics_state();
    g.swap_interval = n;
    g.next_flip_ms = backend().now_ms();
    if (g.open) update_vsync();
}

void show_system_pointer(bool show) { backend().show_pointer(show); }

void set_color(int r, int g, int b) {
    auto& d = graphics_state().draw;
    d.r = std::clamp(r, 0, 255);
    d.g = std::clamp(g, 0, 255);
    d.b = std::clamp(b, 0, 255);
}

void set_alpha(float alpha) { graphics_state().draw.alpha = std::clamp(alpha, 0.0f, 1.0f); }

void set_blend(int mode) {
    if (mode >= blend_masked && mode <= blend_multiply) graphics_state().draw.blend = mode;
}

void set_rotation(float degrees) { graphics_state().draw.rotation = degrees; }

void set_scale(float x, float y) {
    auto& d = graphics_state().draw;
    d.scale_x = x;
    d.scale_y = y;
}

void set_viewport(int x, int y, int w, int h) {
    auto& d = graphics_state().draw;
    d.viewport_x = x;
    d.viewport_y = y;
    d.viewport_w = std::max(w, 0);
    d.viewport_h = std::max(h, 0);
}

int get_blend() { return graphics_state().draw.blend; }
float get_alpha() { return graphics_state().draw.alpha; }
float get_rotation() { return graphics_state().draw.rotation; }

void draw_image(const ImageRef& image, float x, float y, int frame) {
    const auto& g = graphics_state();
    if (!g.open || !image || image->empty() || frame < 0 || frame >= image->frame_count) return;
    backend().draw_image(*image, frame, x, y, g.draw);
}

void draw_rect(float x, float y, float w, float h) {
    const auto& g = graphics_state();
    if (g.open) backend().draw_rect(x, y, w, h, g.draw);
}

void draw_line(float x1, float y1, float x2, float y2) {
    const auto& g = graphics_state();
    if (g.open) backend().draw_line(x1, y1, x2, y2, g.draw);
}

void draw_text(std::string_view utf8, float x, float y) {
    auto& g = graphics_state();
    if (!g.open || utf8.empty()) return;
    Font& font = g.font ? *g.font : *detail::builtin_font();
    backend().draw_text(font, utf8, x, y, g.draw);
}

FontRef load_font(const std::string& url, int size, int style) {
    const auto bytes = load_bytes(url);
    if (!bytes) return nullptr;
    return detail::load_freetype_font(*bytes, size, style);
}

void set_font(const FontRef& font) { graphics_state().font = font; }
FontRef current_font() { return graphics_state().font; }

int text_width(std::string_view utf8) {
    auto& g = graphics_state();
    return detail::measure_text_width(g.font ? *g.font : *detail::builtin_font(), utf8);
}

int text_height(std::string_view) {
    auto& g = graphics_state();
    return detail::measure_text_height(g.font ? *g.font : *detail::builtin_font());
}

}  // namespace kit
