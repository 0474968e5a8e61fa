/// @file
/// The headless backend, for tests and benchmarks: no window and no audio device, a virtual clock
/// that sleeping and waiting for a frame advance at once, scripted input, and a record of every
/// draw call (with its whole drawing state) and every sound event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/audio.h"
#include "kit/graphics.h"

namespace kit::headless {

/// Starts the platform layer with the headless backend; the clock starts at 0. Calling it again
/// starts afresh (clock, input, recordings, channels and the screen are reset).
void init_headless_platform();

// --- clock ---------------------------------------------------------------------
void advance_ms(double ms);  ///< moves the virtual clock (running scheduled actions that fall due)
/// The virtual clock in milliseconds.
double now_ms();

// --- scripted input ------------------------------------------------------------
/// These act at once, as if the system had just delivered the event.
/// @{
/// A key (kit::vk number) goes down or up.
void press_key(int vk);
void release_key(int vk);
/// @}
void tap_key(int vk);                 ///< press then release
void type_text(std::string_view utf8);  ///< queues typed characters
void move_pointer(int x, int y);       ///< in back-buffer pixels
/// @{
/// A mouse button (1 left, 2 right, 3 middle) goes down or up at the pointer.
void press_button(int button);
void release_button(int button);
/// @}
void click(int x, int y, int button = 1);  ///< move, press, release
/// Moves the wheel position (kit::mouse_z) by dz.
void scroll(int dz);
/// The system asks the program to close (kit::close_requested becomes true).
void request_close();
/// @{
/// The game pad (kit::pad numbers): plugged in or out, its buttons, and its axes (which also
/// press and release the stick and trigger buttons as a real pad's would).
void connect_pad(bool connected);
void press_pad_button(int button);
void release_pad_button(int button);
void tap_pad_button(int button);
void set_pad_axis(int axis, float value);
/// @}

/// Runs the action when the clock reaches at_ms (during a pump: flip_frame or delay_ms).
void schedule(double at_ms, std::function<void()> action);
/// Runs after every flip_frame, with the number of frames flipped so far (1 for the first).
void on_flip(std::function<void(int frame)> hook);
/// Frames flipped since init_headless_platform.
int frames_flipped();

// --- display ---------------------------------------------------------------------
/// A display mode the headless display offers.
struct DisplayMode {
    /// @{
    /// Pixels, bits per pixel, refresh rate.
    int width, height, depth, hertz;
    /// @}
};
/// The modes mode_exists answers from (a desktop of 1920 x 1080 at 60 Hz with common modes by default).
void set_display_modes(std::vector<DisplayMode> modes);

// --- recorded drawing --------------------------------------------------------------
/// What a recorded draw call did.
enum class DrawOp { clear, image, rect, line, text, grab };

/// The drawing state a call was made in.
struct DrawState {
    int blend = 1;  ///< kit blend mode
    /// @{
    /// Drawing colour.
    int r = 255, g = 255, b = 255;
    /// @}
    float alpha = 1.0f;  ///< opacity, 0 to 1
    float rotation = 0.0f;  ///< degrees
    /// @{
    /// Scale.
    float scale_x = 1.0f, scale_y = 1.0f;
    /// @}
    /// @{
    /// The clipping rectangle.
    int viewport_x = 0, viewport_y = 0, viewport_w = 0, viewport_h = 0;
    /// @}
};

/// One recorded draw call.
struct DrawCall {
    DrawOp op;  ///< what was drawn
    const Image* image = nullptr;  ///< image and grab
    int frame = 0;  ///< image frame
    /// @{
    float x = 0, y = 0;  ///< image, rect and text position; line start; grab source
    /// @}
    /// @{
    float w = 0, h = 0;  ///< rect size; line end point (x2, y2)
    /// @}
    std::string text;  ///< text: the UTF-8 drawn
    const Font* font = nullptr;  ///< text: the font in use (the built-in font too)
    DrawState state;  ///< the drawing state of the call
};

/// @{
/// Calls since the last flip_frame, and those of the frame flipped last.
const std::vector<DrawCall>& current_frame_calls();
const std::vector<DrawCall>& last_frame_calls();
/// @}
/// Turns recording of draw calls and sound events off (benchmarks measure the submission alone, and
/// a long run keeps no log) or on again.
void set_recording(bool on);
/// Whether draw calls and sound events are recorded (on at start).
bool recording();

// --- recorded sound -----------------------------------------------------------------
/// What a recorded sound event did.
enum class SoundOp { play, cue, stop, pause, resume, volume };

/// One recorded sound event.
struct SoundEvent {
    SoundOp op;  ///< what happened
    const Sound* sound = nullptr;  ///< play and cue
    Channel channel = 0;  ///< the channel it happened on
    float volume = 1.0f;           ///< volume (on channel 0: the master volume)
    double at_ms = 0;  ///< the virtual clock at the time
};
/// Sound events since the start or the last clear_sound_events.
const std::vector<SoundEvent>& sound_events();
/// Forgets the recorded sound events.
void clear_sound_events();

}  // namespace kit::headless
