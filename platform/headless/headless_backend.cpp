// The headless backend: a virtual clock, scripted input and a record of every draw call.
#include <algorithm>
#include <map>
#include <utility>

#include "core/backend.h"
#include "audio/sound_events.h"
#include "core/input_state.h"
#include "graphics/image.h"
#include "kit/headless.h"
#include "text/font.h"

namespace kit::headless {
namespace {

// State shared by the backend, which fills it, and the free functions at the end, which script and
// read it. Draw calls gather in current until present turns them into last. It lives apart from
// the backend object, so init_headless_platform has to renew both.
struct Recorder {
    std::vector<DrawCall> current;
    std::vector<DrawCall> last;
    bool on = true;
    int frames = 0;
    std::function<void(int)> flip_hook;
    // Keyed by the absolute virtual time in milliseconds. Equal times are allowed, and such
    // actions run in the order they were scheduled.
    std::multimap<double, std::function<void()>> scheduled;
    std::vector<DisplayMode> modes;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

// Six sizes at three depths give 18 modes, all at 60 Hz.
std::vector<DisplayMode> default_modes() {
    std::vector<DisplayMode> modes;
    const std::pair<int, int> sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    for (auto [w, h] : sizes) {
        for (int depth : {16, 24, 32}) modes.push_back({w, h, depth, 60});
    }
    return modes;
}

class HeadlessBackend final : public detail::Backend {
public:
    bool is_headless() const override { return true; }

    bool mode_exists(int width, int height, int depth, int hertz) override {
        return std::any_of(recorder().modes.begin(), recorder().modes.end(), [&](const DisplayMode& m) {
            return m.width == width && m.height == height && (depth == 0 || m.depth == depth) &&
                   (hertz == 0 || m.hertz == hertz);
        });
    }
    std::string open_screen(int, int, int, int) override { return ""; }
    void close_screen() override {}
    bool set_full_screen(bool on) override { return on; }
    void set_title(const std::string&) override {}
    bool display_runs_at(int) override { return false; }
    bool set_vsync(bool) override { return false; }
    void present() override {
        auto& r = recorder();
        // The finished frame becomes last, and clearing current afterwards drops the frame before
        // it while keeping its storage for reuse. Both happen before the hook runs, so a hook that
        // reads last_frame_calls sees the frame just flipped, and its first argument is 1.
        r.last.swap(r.current);
        r.current.clear();
        ++r.frames;
        if (r.flip_hook) r.flip_hook(r.frames);
    }
    void show_pointer(bool) override {}
    void warp_pointer(int, int) override {}

    void clear(int, int, int) override { record({.op = DrawOp::clear}); }
    void draw_image(Image& image, int frame, float x, float y, const DrawState& state) override {
        // The record holds only the image's address and does not keep the image alive.
        record({.op = DrawOp::image, .image = &image, .frame = frame, .x = x, .y = y, .state = state});
    }
    void draw_rect(float x, float y, float w, float h, const DrawState& state) override {
        record({.op = DrawOp::rect, .x = x, .y = y, .w = w, .h = h, .state = state});
    }
    void draw_line(float x1, float y1, float x2, float y2, const DrawState& state) override {
        record({.op = DrawOp::line, .x = x1, .y = y1, .w = x2, .h = y2, .state = state});
    }
    void draw_text(Font& font, std::string_view utf8, float x, float y, const DrawState& state) override {
        // The text is copied because a view may not outlive the call, while the record stays until
        // a later flip.
        record({.op = DrawOp::text, .x = x, .y = y, .text = std::string(utf8), .font = &font, .state = state});
    }
    // Nothing is rasterised: a grabbed frame is black.
    void grab(Image& image, int frame, int x, int y) override {
        // The frame number is used unchecked, so it must name an existing frame. The whole frame
        // becomes opaque black whatever x and y are; they are only recorded.
        auto& pixels = image.frames[static_cast<std::size_t>(frame)].pixels;
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        record({.op = DrawOp::grab, .image = &image, .frame = frame, .x = float(x), .y = float(y)});
    }
    // Nothing is drawn here: an image keeps no pixels that can be made again when it is locked.
    void prepare(Image& image) override {
        if (image.can_remake()) image.release_pixels();
    }
    void restore_pixels(Image&) override {}

    double now_ms() override { return clock_; }
    void sleep_until(double ms) override { advance_to(ms); }

    // Passing the current time leaves the clock alone but still runs actions that are already due.
    void pump(detail::InputState&) override { advance_to(clock_); }

    std::string clipboard_text() override { return clipboard_; }
    void set_clipboard_text(const std::string& utf8) override { clipboard_ = utf8; }
    void show_message(const std::string&, const std::string&) override {}

    // Moves the clock, running scheduled actions in time order as their moments arrive.
    void advance_to(double ms) {
        auto& due = recorder().scheduled;
        // The limit is worked out anew each turn because an action may advance the clock itself.
        // Going from 100 to 150, an action at 120 that sleeps until 200 leaves the clock at 200,
        // and the loop then also accepts entries up to 200.
        while (!due.empty() && due.begin()->first <= std::max(ms, clock_)) {
            // The entry leaves the map before it runs, so an action can schedule others or advance
            // the clock without being run twice.
            auto node = due.extract(due.begin());
            // An overdue entry does not turn time back: one set for 40 runs at 100 if the clock is
            // already there.
            clock_ = std::max(clock_, node.key());
            node.mapped()();
        }
        clock_ = std::max(clock_, ms);
    }

private:
    static void record(DrawCall call) {
        if (recorder().on) recorder().current.push_back(std::move(call));
    }

    double clock_ = 0;
    std::string clipboard_;
};

// The cast is unchecked, so init_headless_platform must have installed this backend first.
HeadlessBackend& headless_backend() { return static_cast<HeadlessBackend&>(detail::backend()); }
detail::InputState& input() { return detail::input_state(); }

}  // namespace

void init_headless_platform() {
    // A fresh recorder drops the hook, scheduled actions, records and frame count, and has
    // recording on; sound recording is switched on below to match. The modes come after it, or
    // they would be wiped.
    recorder() = Recorder{};
    recorder().modes = default_modes();
    detail::set_sound_recording(true);
    detail::install_backend(std::make_unique<HeadlessBackend>());
}

void advance_ms(double ms) { headless_backend().advance_to(headless_backend().now_ms() + ms); }
double now_ms() { return headless_backend().now_ms(); }

void press_key(int vk) { input().key_event(vk, true); }
void release_key(int vk) { input().key_event(vk, false); }
void tap_key(int vk) {
    press_key(vk);
    release_key(vk);
}

void type_text(std::string_view utf8) {
    // The loop has no step of its own: next_code_point has to move pos on.
    for (std::size_t pos = 0; pos < utf8.size();) input().char_typed(detail::next_code_point(utf8, pos));
}

void move_pointer(int x, int y) {
    input().mouse_x = x;
    input().mouse_y = y;
}
void press_button(int button) { input().button_event(button, true); }
void release_button(int button) { input().button_event(button, false); }
void click(int x, int y, int button) {
    // The pointer moves first so that the button events happen at the new position.
    move_pointer(x, y);
    press_button(button);
    release_button(button);
}
void scroll(int dz) { input().mouse_z += dz; }
void request_close() { input().close_requested = true; }

void connect_pad(bool connected) {
    if (connected) {
        input().pad_connected = true;
    } else {
        input().pad_removed();
    }
}
void press_pad_button(int button) { input().pad_button_event(button, true); }
void release_pad_button(int button) { input().pad_button_event(button, false); }
void tap_pad_button(int button) {
    press_pad_button(button);
    release_pad_button(button);
}
void set_pad_axis(int axis, float value) { input().pad_axis_event(axis, value); }

// Only stores the action: even one set for a past time waits until the clock is next advanced or
// pumped.
void schedule(double at_ms, std::function<void()> action) { recorder().scheduled.emplace(at_ms, std::move(action)); }
// There is one hook: a new one replaces the old, and an empty function removes it.
void on_flip(std::function<void(int)> hook) { recorder().flip_hook = std::move(hook); }
int frames_flipped() { return recorder().frames; }

void set_display_modes(std::vector<DisplayMode> modes) { recorder().modes = std::move(modes); }

// This and last_frame_calls return the live lists, which later draws and flips change; copy them
// to compare frames.
const std::vector<DrawCall>& current_frame_calls() { return recorder().current; }
const std::vector<DrawCall>& last_frame_calls() { return recorder().last; }
void set_recording(bool on) {
    recorder().on = on;
    detail::set_sound_recording(on);
}
bool recording() { return recorder().on; }

}  // namespace kit::headless
