// The seam between the kit's operations and what draws, keeps time and delivers input: the real
// backend (SDL window, OpenGL, real clock) or the headless one (tests, benchmarks).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/draw_state.h"
#include "kit/graphics.h"

namespace kit::detail {

struct InputState;

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool is_headless() const = 0;

    // Screen. open_screen returns "" on success, else the message to end the program with.
    virtual bool mode_exists(int width, int height, int depth, int hertz) = 0;
    virtual std::string open_screen(int width, int height, int depth, int hertz) = 0;
    virtual void close_screen() = 0;
    // Switches the open screen between full screen and a window; returns whether it is now full.
    virtual bool set_full_screen(bool on) = 0;
    virtual void set_title(const std::string& title) = 0;
    // True when the display the screen is on refreshes at this rate.
    virtual bool display_runs_at(int hertz) = 0;
    // Makes present() wait for the display's refresh (or not); returns whether it now does.
    virtual bool set_vsync(bool on) = 0;
    virtual void present() = 0;
    virtual void show_pointer(bool show) = 0;
    virtual void warp_pointer(int x, int y) = 0;

    // Drawing on the back buffer; the state carries everything a draw depends on.
    virtual void clear(int r, int g, int b) = 0;
    // May release the image's CPU pixels once the backend holds a copy of its own.
    virtual void draw_image(Image& image, int frame, float x, float y, const DrawState& state) = 0;
    virtual void draw_rect(float x, float y, float w, float h, const DrawState& state) = 0;
    virtual void draw_line(float x1, float y1, float x2, float y2, const DrawState& state) = 0;
    virtual void draw_text(Font& font, std::string_view utf8, float x, float y, const DrawState& state) = 0;
    // Copies a back-buffer area (clipped to the screen) into the image's frame; outside stays black.
    virtual void grab(Image& image, int frame, int x, int y) = 0;
    // Makes the backend's copy of a loaded image at once (it may then release the CPU pixels).
    virtual void prepare(Image& image) = 0;
    // Gives an image whose CPU pixels were released its pixels back from the backend's copy.
    virtual void restore_pixels(Image& image) = 0;

    // Clock, in milliseconds with a fraction.
    virtual double now_ms() = 0;
    virtual void sleep_until(double ms) = 0;

    // Delivers pending system events into the input state.
    virtual void pump(InputState& input) = 0;

    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string& utf8) = 0;
    virtual void show_message(const std::string& title, const std::string& text) = 0;
};

// The backend in use; init_platform or the headless init installs one.
Backend& backend();
bool has_backend();
void install_backend(std::unique_ptr<Backend> backend);

// Delivers events, runs due work and keeps the mixer's clock; flip_frame and delay_ms call it.
void pump_events();

}  // namespace kit::detail
