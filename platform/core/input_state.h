// Keyboard and mouse state as the backends deliver it and the input operations read it.
#pragma once

#include <array>
#include <deque>

#include "kit/input.h"

namespace kit::detail {

struct InputState {
    std::array<bool, 256> key_held{};
    std::array<int, 256> key_hits{};
    std::deque<char32_t> chars;
    int mouse_x = 0, mouse_y = 0, mouse_z = 0;
    std::array<bool, 4> button_held{};
    std::array<int, 4> button_hits{};
    bool close_requested = false;

    // A button pressed and released before the program looked at it (a quick click, a touchpad
    // tap) still reads as held until the end of the frame that read it, so that code polling once
    // a frame sees the press and then the release.
    std::array<bool, 4> button_seen{};  // mouse_down has read the button since its last press
    std::array<bool, 4> button_release_pending{};

    bool pad_connected = false;
    std::array<bool, pad::button_count> pad_held{};
    std::array<int, pad::button_count> pad_hits{};
    std::array<float, pad::axis_count> pad_axes{};
    bool pad_pointer = false;
    double pad_pointer_ms = -1;      // when the stick last moved the pointer; -1 before the first step
    float pad_pointer_x = 0, pad_pointer_y = 0;  // the pointer with the fraction of a pixel kept

    // A key going down (auto-repeat is not a new press) or up.
    void key_event(int vk, bool down);
    void char_typed(char32_t code_point);
    void button_event(int button, bool down);
    void pad_button_event(int button, bool down);
    void pad_axis_event(int axis, float value);  // clamped to the axis' range
    void pad_removed();                          // everything of the pad is let go
    void set_pad_pointer(bool on);
    // Moves the pointer by the left stick for the time since the last step, kept inside a screen
    // of that size. True when it moved.
    bool step_pad_pointer(double now_ms, int width, int height);
    // A frame ends: releases held back until the program had seen the press take effect.
    void end_frame();
    // Everything is let go (the window lost the focus).
    void release_all();
    void reset();
};

InputState& input_state();

}  // namespace kit::detail
