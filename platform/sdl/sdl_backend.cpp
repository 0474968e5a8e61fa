#include "sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "core/input_state.h"
#include "sdl/display_loss.h"
#include "sdl/game_controller.h"
#include "sdl/gl_renderer.h"
#include "sdl/keymap.h"
#include "sdl/sub_buffer_copy.h"
#include "text/font.h"

namespace kit::detail {
namespace {

// SDL falls back to drivers that draw into memory when no display answers (none is set, or the
// connection failed). A program on one of them would run unseen, so they count as no video at all
// unless asked for by name (SDL_VIDEODRIVER).
bool shows_a_window(const char* driver) {
    if (!driver) return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return true;
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, unseen) == 0) return false;
    return true;
}

// Where the back buffer lands inside the window, in window points.
struct Placement {
    double scale = 1.0;
    double offset_x = 0.0, offset_y = 0.0;
};

class SdlBackend final : public Backend {
public:
    SdlBackend() {
        // Events and timers work without a display; video starts when it is first needed.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // The kit catches the quit signals itself (init_platform), on every backend alike.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // main() is the program's own, not SDL's wrapper (without this, SDL refuses to start on Windows).
        SDL_SetMainReady();
        SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
        start_ticks_ = SDL_GetPerformanceCounter();
        ticks_per_ms_ = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
        pads_.emplace();
    }

    ~SdlBackend() override {
        destroy_screen();
        pads_.reset();
        SDL_Quit();
    }

    bool is_headless() const override { return false; }

    bool mode_exists(int width, int height, int depth, int hertz) override {
        if (!video()) return false;
        if (depth == 0) {  // a window: it must fit on the desktop
            SDL_DisplayMode desktop;
            return SDL_GetDesktopDisplayMode(0, &desktop) == 0 && width <= desktop.w && height <= desktop.h;
        }
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
            const bool depth_ok = depth == bits || (depth >= 24 && bits >= 24);
            if (mode.w == width && mode.h == height && depth_ok && (hertz == 0 || mode.refresh_rate == hertz)) return true;
        }
        return false;
    }

    std::string open_screen(int width, int height, int depth, int) override {
        close_screen();
        if (!video()) return "Unable to create graphics";
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = width, h = height;
        SDL_DisplayMode desktop;
        if (depth != 0 && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            // Full screen covers the desktop at its own size; placed at the origin so that it
            // also covers it where no window manager moves it there.
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            x = y = 0;
            w = desktop.w;
            h = desktop.h;
        }
        window_ = SDL_CreateWindow(title_.c_str(), x, y, w, h, flags);
        if (!window_) return "Unable to create graphics";
        context_ = SDL_GL_CreateContext(window_);
        if (!context_ || epoxy_gl_version() < 33) {
            destroy_screen();
            return "Unable to create graphics";
        }
        renderer_.emplace();
        const std::string failure = renderer_->init(width, height);
        if (!failure.empty()) {
            std::fprintf(stderr, "OpenGL: %s\n", failure.c_str());
            destroy_screen();
            return "Unable to create graphics";
        }
        copy_to_window_ = find_sub_buffer_copy(window_);
        SDL_GL_GetDrawableSize(window_, &buffer_width_, &buffer_height_);  // made with the context
        vsync_ = false;
        width_ = width;
        height_ = height;
        SDL_StartTextInput();
        return "";
    }

    bool set_full_screen(bool on) override {
        if (!window_) return false;
        SDL_DisplayMode desktop;
        if (on && is_x11() && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            // On X11 full screen is the window manager's to make. Where none runs, nothing would
            // resize the window, while SDL counts it as large as the desktop from now on: so it
            // covers the desktop first, as a screen opened full screen does.
            SDL_SetWindowPosition(window_, 0, 0);
            SDL_SetWindowSize(window_, desktop.w, desktop.h);
        }
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        }
        if (!on) {  // back to the back buffer's own size, in the middle of the desktop
            SDL_SetWindowSize(window_, width_, height_);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        return on;
    }

    void set_title(const std::string& title) override {
        title_ = title;
        if (window_) SDL_SetWindowTitle(window_, title_.c_str());
    }

    // The pixels that only textures hold are saved first: the screen may open again.
    void close_screen() override {
        if (renderer_) renderer_->save_texture_pixels();
        destroy_screen();
    }

    bool display_runs_at(int hertz) override {
        SDL_DisplayMode mode;
        return window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate == hertz;
    }

    bool set_vsync(bool on) override {
        if (!window_) return false;
        const bool synced = on && SDL_GL_SetSwapInterval(1) == 0;
        if (!synced) SDL_GL_SetSwapInterval(0);
        // A swap leaves the window's back buffer undefined: the first frame shown without one is
        // drawn whole again.
        if (synced != vsync_) renderer_->picture_lost();
        vsync_ = synced;
        return synced;
    }

    // With vsync the swap paces the program, so every frame is swapped. Without it, where the
    // platform can show a part of the back buffer, frames are never swapped: the back buffer keeps
    // the whole picture, and each frame draws and shows only where it changed.
    void present() override {
        if (!renderer_) return;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        const bool partial = !vsync_ && copy_to_window_;
        if (partial && (w != buffer_width_ || h != buffer_height_)) fit_buffer_to_window();
        const std::optional<WindowArea> drawn = renderer_->present(w, h, partial);
        if (!drawn) return;
        if (partial) {
            copy_to_window_(*drawn);
        } else {
            SDL_GL_SwapWindow(window_);
        }
        buffer_width_ = w;
        buffer_height_ = h;
    }

    FrameCounts frame_counts() const { return renderer_ ? renderer_->counts() : FrameCounts{}; }

    void show_pointer(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void warp_pointer(int x, int y) override {
        if (!window_) return;
        const Placement p = placement();
        SDL_WarpMouseInWindow(window_, static_cast<int>(p.offset_x + x * p.scale), static_cast<int>(p.offset_y + y * p.scale));
    }

    void clear(int r, int g, int b) override {
        if (renderer_) renderer_->clear(r, g, b);
    }
    void draw_image(Image& image, int frame, float x, float y, const DrawState& state) override {
        if (renderer_) renderer_->draw_image(image, frame, x, y, state);
    }
    void draw_rect(float x, float y, float w, float h, const DrawState& state) override {
        if (renderer_) renderer_->draw_rect(x, y, w, h, state);
    }
    void draw_line(float x1, float y1, float x2, float y2, const DrawState& state) override {
        if (renderer_) renderer_->draw_line(x1, y1, x2, y2, state);
    }
    void draw_text(Font& font, std::string_view utf8, float x, float y, const DrawState& state) override {
        if (renderer_) renderer_->draw_text(font, utf8, x, y, state);
    }
    void grab(Image& image, int frame, int x, int y) override {
        if (renderer_) renderer_->read_back_buffer(x, y, image.frames[static_cast<std::size_t>(frame)]);
    }
    void prepare(Image& image) override {
        if (renderer_) renderer_->prepare(image);
    }
    void restore_pixels(Image& image) override {
        if (renderer_) renderer_->restore_pixels(image);
    }

    double now_ms() override {
        return static_cast<double>(SDL_GetPerformanceCounter() - start_ticks_) / ticks_per_ms_;
    }

#if defined(_WIN32)
    // Sleeps most of the way, then yields until the moment: a sleep there overshoots by a
    // millisecond or more, which a 75 Hz cadence cannot afford.
    void sleep_until(double ms) override {
        for (double left = ms - now_ms(); left > 0; left = ms - now_ms()) {
            if (left > 2.0) {
                SDL_Delay(static_cast<Uint32>(left - 1.5));
            } else {
                SDL_Delay(0);
            }
        }
    }
#else
    // Linux sleeps to within a fraction of a millisecond; yielding the last stretch instead would
    // keep a core busy for part of every frame of a program that has nothing to do.
    void sleep_until(double ms) override {
        for (double left = ms - now_ms(); left > 0; left = ms - now_ms()) {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
        }
    }
#endif

    void pump(InputState& input) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, input);
    }

    std::string clipboard_text() override {
        if (!video()) return "";
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }

    void set_clipboard_text(const std::string& utf8) override {
        if (video()) SDL_SetClipboardText(utf8.c_str());
    }

    void show_message(const std::string& title, const std::string& text) override {
        if (video()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
    }

private:
    // A software OpenGL driver (Mesa's, under Xvfb, in a VM, over a remote desktop) reads the
    // window's size when it makes the window's buffer and again only after a swap. Frames copied
    // in part never swap, so once the window changed size (full screen or back) the buffer kept
    // the old one: the copies landed shifted on a larger buffer, or reached past a smaller one,
    // which the X server refuses (an X error ends the program). One swap of a black buffer makes
    // the driver fit its buffer to the window; the frame after it is shown whole.
    void fit_buffer_to_window() {
        renderer_->blank_window();
        SDL_GL_SwapWindow(window_);
    }

    // At the end of the program nothing needs the textures' pixels any more.
    void destroy_screen() {
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        copy_to_window_ = nullptr;
    }

    static bool is_x11() {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "x11") == 0;
    }

    bool video() {
        if (!video_tried_) {
            video_tried_ = true;
            video_ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            if (video_ok_ && !shows_a_window(SDL_GetCurrentVideoDriver())) {
                std::fputs("No display could be reached to open a window on.\n", stderr);
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                video_ok_ = false;
            }
            if (video_ok_) watch_for_display_loss();
        }
        return video_ok_;
    }

    Placement placement() const {
        int w = width_, h = height_;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        Placement p;
        p.scale = std::min(static_cast<double>(w) / width_, static_cast<double>(h) / height_);
        p.offset_x = (w - width_ * p.scale) / 2.0;
        p.offset_y = (h - height_ * p.scale) / 2.0;
        return p;
    }

    void pointer_moved(InputState& input, int window_x, int window_y) const {
        if (width_ <= 0) return;
        const Placement p = placement();
        input.mouse_x = std::clamp(static_cast<int>((window_x - p.offset_x) / p.scale), 0, width_ - 1);
        input.mouse_y = std::clamp(static_cast<int>((window_y - p.offset_y) / p.scale), 0, height_ - 1);
    }

    // Window events after which the window may no longer show the last frame: the renderer shows
    // it again even when the next frame repeats it.
    static bool loses_picture(Uint8 window_event) {
        switch (window_event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED: return true;
            default: return false;
        }
    }

    static int kit_button(Uint8 sdl_button) {
        switch (sdl_button) {
            case SDL_BUTTON_LEFT: return 1;
            case SDL_BUTTON_RIGHT: return 2;
            case SDL_BUTTON_MIDDLE: return 3;
            default: return 0;
        }
    }

    void handle(const SDL_Event& e, InputState& input) {
        if (pads_->handle(e, input)) return;
        switch (e.type) {
            case SDL_QUIT: input.close_requested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.close_requested = true;
                // Keys released while another window had the focus would otherwise stay held.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.release_all();
                if (loses_picture(e.window.event) && renderer_) renderer_->picture_lost();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const bool down = e.type == SDL_KEYDOWN;
                const int vk = virtual_key(e.key.keysym.sym, e.key.keysym.scancode);
                input.key_event(vk, down);
                if (const int generic = generic_modifier(vk)) input.key_event(generic, down);
                break;
            }
            case SDL_TEXTINPUT: {
                const std::string_view text(e.text.text);
                for (std::size_t pos = 0; pos < text.size();) input.char_typed(next_code_point(text, pos));
                break;
            }
            case SDL_MOUSEMOTION: pointer_moved(input, e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                pointer_moved(input, e.button.x, e.button.y);
                input.button_event(kit_button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEWHEEL:
                input.mouse_z += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                break;
            default: break;
        }
    }

    std::string title_ = "Quorvane";
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::optional<GlRenderer> renderer_;
    SubBufferCopy copy_to_window_;  // empty where the platform cannot show a part of the back buffer
    bool vsync_ = false;
    std::optional<GameControllers> pads_;
    int width_ = 0, height_ = 0;
    int buffer_width_ = 0, buffer_height_ = 0;  // the window's size when its buffer last fitted it
    bool video_tried_ = false, video_ok_ = false;
    Uint64 start_ticks_ = 0;
    double ticks_per_ms_ = 1.0;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

FrameCounts screen_frame_counts() {
    const auto* sdl = has_backend() ? dynamic_cast<const SdlBackend*>(&backend()) : nullptr;
    return sdl ? sdl->frame_counts() : FrameCounts{};
}

}  // namespace kit::detail
